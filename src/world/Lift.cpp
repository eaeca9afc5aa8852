/*
 * Loads the stations of chair lifts, links them by lift index in one shared table and sends
 * boarders who reach a base to the top. The loaders fill the table while a mountain is read, in
 * whatever order the records come. BuildChains then sorts the towers and measures the cable, which
 * the ride relies on. LiftBase::Update moves the boarder and switches its player to the ride mode,
 * and Clear empties the table at unload.
 */
#include "world/Lift.h"

#include <memory>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "game/Game.h"
#include "game/UI.h"
#include "world/BoarderReach.h"
#include "world/Dynamic.h"
#include "world/LiftRide.h"
#include "world/Model.h"

namespace {

// Holds plain pointers to the stations and owns only the support nodes.
LiftTable::Entry table[Lift::MaxLifts] = {};

void RegisterLifts() {
    Model::AddObjectLoader(ObjectType::LiftBase, LiftBase::Load);
    Model::AddObjectLoader(ObjectType::LiftSupport, LiftSupport::Load);
    Model::AddObjectLoader(ObjectType::LiftTop, LiftTop::Load);
    LiftRide::Register();
}
const bool registered = (GameLoop::RegisterInitFunction(RegisterLifts), Game::RegisterInitFunction(LiftTable::Reset),
                         Game::RegisterPostLoadFunction(LiftTable::BuildChains),
                         Game::RegisterClearFunction(LiftTable::Clear), true);

// The LiftID read as a table index; throws the station's range message for one outside 1..20.
int ReadLiftIndex(FILE* file, const char* station) {
    // The subtraction is unsigned, so LiftID 0 wraps to 4294967295 and fails the same test as 21,
    // which becomes 20.
    const uint32_t index = Utility::ReadU32LE(file) - 1u;
    if (index >= static_cast<uint32_t>(Lift::MaxLifts))
        throw Error("Error loading lift %s: LiftID must be between 1 and %d", station, Lift::MaxLifts);
    return static_cast<int>(index);
}

void CheckFree(const void* entry, int index, const char* station) {
    if (entry != nullptr) throw Error("Error loading lift %s: Redefinition of lift # %d", station, index + 1);
}

bool WriteStation(FILE* file, ObjectTypeId type, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId) {
    return Model::WriteObjectType(file, type) && MObject::WritePlacement(file, location, visual, solid) &&
           Utility::WriteU32LE(file, liftId) == 4;
}

float Distance(const vec3& a, const vec3& b) { return vec3::Magnitude(b - a); }

// Uses each node's distance twice: first as the projection on the base-to-top line, to sort by,
// then as the length of cable from the base. With the base at (0, 0, 0), a tower at (30, 40, 0)
// and the top at (60, 0, 0), the projection is 30, the final distance 50 and the cable 100. Needs
// both end stations.
void Measure(LiftTable::Entry& entry) {
    const vec3 base = entry.base->GetLocation();
    vec3 direction = entry.top->GetLocation() - base;
    vec3::Normalize(direction);
    for (LiftTable::SupportNode* node = entry.supports; node != nullptr; node = node->next)
        node->distance = vec3::Dot(node->support->GetLocation() - base, direction);
    entry.supports = LiftTable::SortSupports(entry.supports);
    vec3 previous = base;
    float along = 0.0f;
    for (LiftTable::SupportNode* node = entry.supports; node != nullptr; node = node->next) {
        along += Distance(previous, node->support->GetLocation());
        node->distance = along;
        previous = node->support->GetLocation();
    }
    entry.cableLength = along + Distance(previous, entry.top->GetLocation());
}

// Splits the list after its first half; gives the second half.
LiftTable::SupportNode* SplitHalf(LiftTable::SupportNode* head) {
    // Needs a non-empty list. Starting fast one node ahead makes two nodes split into one and one;
    // starting both at the head would leave the second half empty and SortSupports would recurse
    // for ever. Five nodes split into three and two.
    LiftTable::SupportNode* slow = head;
    for (LiftTable::SupportNode* fast = head->next; fast != nullptr && fast->next != nullptr; fast = fast->next->next)
        slow = slow->next;
    LiftTable::SupportNode* second = slow->next;
    slow->next = nullptr;
    return second;
}

LiftTable::SupportNode* Merge(LiftTable::SupportNode* a, LiftTable::SupportNode* b) {
    LiftTable::SupportNode head = {nullptr, 0.0f, nullptr};
    LiftTable::SupportNode* tail = &head;
    while (a != nullptr && b != nullptr) {
        // A reference to whichever list head is taken, so the last line of the loop advances that
        // list itself. Ties take a, which keeps the sort stable.
        LiftTable::SupportNode*& smaller = b->distance < a->distance ? b : a;
        tail->next = smaller;
        tail = smaller;
        smaller = smaller->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

}  // namespace

// --- Stations -----------------------------------------------------------------------------------

LiftBase::~LiftBase() {
    // The comparison matters for a station that was never entered, such as a duplicate thrown out
    // by CheckFree: destroying it must not clear the first one's entry.
    if (table[liftIndex].base == this) table[liftIndex].base = nullptr;
}

void LiftBase::Update(const InputSample& sample) {
    const int caller = GetCurrentPlayer();
    const LiftTop* top = table[liftIndex].top;
    // Searching on from player + 1 handles each player at most once per update.
    for (int player = BoarderReach::NextPlayerWithin(GetLocation(), Lift::TriggerRadius, 0); player >= 0;
         player = BoarderReach::NextPlayerWithin(GetLocation(), Lift::TriggerRadius, player + 1)) {
        if (top == nullptr) continue;  // BuildChains said so; the boarder stays playing by the base
        SetCurrentPlayer(player);
        MDynamic* boarder = BoarderReach::BoarderOf(player);
        // Place puts the feet back on the board, which a bare move would leave at the base.
        boarder->Place(top->GetLocation(), top->matrix.R.X, Lift::RideAwaySpeed * matrix.R.X);
        boarder->matrix = top->matrix;
        // The speed follows the base's heading, not the top's: a heading of (0.6, 0, 0.8) gives
        // (1.8, 0, 2.4).
        boarder->velocity = Lift::RideAwaySpeed * matrix.R.X;
        boarder->angularVelocity = ZeroVector;
        // Has to come before the mode change, because the ride's Open takes its lift from this
        // value.
        LiftRide::SetNextLift(liftIndex);
        UI::SetMode(UI::ModeRideLift, sample.time);
    }
    SetCurrentPlayer(caller);
}

void LiftBase::Load(FILE* file, const char*) {
    auto base = std::make_unique<LiftBase>();
    base->LoadPlacement(file);
    base->liftIndex = ReadLiftIndex(file, "base");
    Utility::ReadTextLine(file, base->name, sizeof base->name);
    base->LoadHeading(file);
    // A record cut short is dropped before it reaches the table, and the unique_ptr deletes the
    // station.
    if (Utility::ReadPastEnd(file)) return;
    CheckFree(table[base->liftIndex].base, base->liftIndex, "base");
    table[base->liftIndex].base = base.get();
    // Player 0's list is updated whatever the player count.
    const int caller = GetCurrentPlayer();
    SetCurrentPlayer(0);
    Model::AddDynamicObject(base.release());
    SetCurrentPlayer(caller);
}

bool LiftBase::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId, const char* name,
                     float headingDegrees) {
    return WriteStation(file, ObjectType::LiftBase, location, visual, solid, liftId) && Utility::WriteTextLine(file, name) &&
           WriteHeading(file, headingDegrees);
}

void LiftSupport::Load(FILE* file, const char*) {
    auto support = std::make_unique<LiftSupport>();
    support->LoadPlacement(file);
    support->liftIndex = ReadLiftIndex(file, "support");
    support->LoadHeading(file);
    if (Utility::ReadPastEnd(file)) return;
    LiftTable::Entry& entry = table[support->liftIndex];
    // Towers are put in front, so until BuildChains runs the list is in reverse loading order with
    // all distances 0. The node only refers to the tower, which goes to the object store below.
    entry.supports = new LiftTable::SupportNode{support.get(), 0.0f, entry.supports};
    Model::AddStaticObject(support.release());
}

bool LiftSupport::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId,
                        float headingDegrees) {
    return WriteStation(file, ObjectType::LiftSupport, location, visual, solid, liftId) && WriteHeading(file, headingDegrees);
}

LiftTop::~LiftTop() {
    if (table[liftIndex].top == this) table[liftIndex].top = nullptr;
}

void LiftTop::Load(FILE* file, const char*) {
    auto top = std::make_unique<LiftTop>();
    top->LoadPlacement(file);
    top->liftIndex = ReadLiftIndex(file, "top");
    top->LoadHeading(file);
    if (Utility::ReadPastEnd(file)) return;
    CheckFree(table[top->liftIndex].top, top->liftIndex, "top");
    table[top->liftIndex].top = top.get();
    Model::AddStaticObject(top.release());
}

bool LiftTop::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId,
                    float headingDegrees) {
    return WriteStation(file, ObjectType::LiftTop, location, visual, solid, liftId) && WriteHeading(file, headingDegrees);
}

// --- The table ----------------------------------------------------------------------------------

namespace LiftTable {

void Reset() {
    for (Entry& entry : table) entry = Entry{nullptr, nullptr, nullptr, 0.0f};
}

void BuildChains() {
    for (int i = 0; i < Lift::MaxLifts; ++i) {
        Entry& entry = table[i];
        if (entry.base != nullptr && entry.top == nullptr)
            Console::Printf("Lift # %d has no top station: its base carries nobody.\n", i + 1);
        // A lift with both stations but no tower keeps cable length 0, so its ride ends at the
        // rider's first active update.
        if (entry.base != nullptr && entry.top != nullptr && entry.supports != nullptr) Measure(entry);
    }
}

void Clear() {
    for (Entry& entry : table) {
        while (SupportNode* node = entry.supports) {
            // The next node must be read before this one is deleted.
            entry.supports = node->next;
            delete node;
        }
    }
    Reset();
}

// Halves the list, sorts both parts and merges them by relinking the nodes, so the caller must
// keep the returned head. Distances 30, 10, 20 split into 30, 10 and 20, and come back as 10, 20,
// 30.
SupportNode* SortSupports(SupportNode* head) {
    if (head == nullptr || head->next == nullptr) return head;
    SupportNode* second = SplitHalf(head);
    return Merge(SortSupports(head), SortSupports(second));
}

const Entry& Get(int index) {
    KESTRUNE_ASSERT(index >= 0 && index < Lift::MaxLifts, "ask the lift table for lift indices 0 to 19");
    return table[index];
}

}  // namespace LiftTable
