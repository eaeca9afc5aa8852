/*
 * Reads and writes two mountain-file records, one for a run's start and one for a lone boarder.
 * Both readers are tied to their object types at start-up. A start record becomes a static object,
 * is entered in the run registry when it has a run number, and may also create the players'
 * boarders, aim the camera at them and launch them. Its texts come from the record first;
 * LoadTexts can later replace them from the settings. Both readers finish reading and test for the
 * end of the file before they add anything to the model.
 */
#include "world/StartLocation.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/UserCamera.h"
#include "world/Model.h"
#include "world/Snowboarder.h"

namespace {

constexpr size_t TextBufferSize = StartLocation::MaxTextLength + 1;
constexpr size_t SettingNameSize = 1000;
const vec3 LeavingLift = {0.0f, 1.0f, 0.0f};  // the upward part of a start's velocity
constexpr float LeavingSpeed = 2.0f;
constexpr uint32_t MaxParSeconds = INT_MAX / 1000;  // so the par time in ms is an int

void RegisterStartLoaders() {
    Model::AddObjectLoader(ObjectType::StartLocation, StartLocation::Load);
    Model::AddObjectLoader(ObjectType::Boarder, StartLocation::LoadBoarder);
}
// The comma expression makes the registration a side effect of initialising this constant. It
// hands over a function instead of calling Model here, because the order of static initialisation
// across source files is not fixed.
const bool loadersRegistered = (GameLoop::RegisterInitFunction(RegisterStartLoaders), true);

// Indices that do not fit an int collapse to -1, so 0xFFFFFFFF and 0x80000000 both give -1 instead
// of assorted negative numbers.
int TableIndex(uint32_t index) { return index <= INT_MAX ? static_cast<int>(index) : -1; }

// The placement part that both records open with.
struct Placement {
    vec3 location;
    int visual, solid;
};
// Separate statements fix the order of the reads to that of the file. Horizontal coordinates are
// stored from the world's corner and shifted to its centre; the height is taken as it is. The end
// of the file is not tested here, so callers do that after their last read.
Placement ReadPlacement(FILE* file) {
    Utility::ReadU32LE(file);  // reserved
    Placement placement;
    placement.location.x = Utility::ReadFloatLE(file) - Model::WorldHalfSize;
    placement.location.y = Utility::ReadFloatLE(file);
    placement.location.z = Utility::ReadFloatLE(file) - Model::WorldHalfSize;
    placement.visual = TableIndex(Utility::ReadU32LE(file));
    placement.solid = TableIndex(Utility::ReadU32LE(file));
    return placement;
}

std::unique_ptr<char[]> Copy(const char* text) {
    const size_t length = strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    memcpy(copy.get(), text, length + 1);
    return copy;
}

// A text line of the record, cut at MaxTextLength with the rest of the line skipped.
std::unique_ptr<char[]> ReadText(FILE* file) {
    std::unique_ptr<char[]> text(new char[TextBufferSize]);
    Utility::ReadTextLine(file, text.get(), TextBufferSize);
    return text;
}

void AimCameraAt(MDynamic* boarder) {
    UserCamera::SetTarget(boarder);
    UserCamera::SetViewMode(0);
    UserCamera::SetMode(1);
}

// The setting "text.<Language>.run.<number>.<field>" into text, when it is set.
void TakeSetting(std::unique_ptr<char[]>& text, int number, const char* field) {
    // Without a language the key keeps an empty segment, as in "text..run.1.name". When the
    // setting is missing, text keeps what the record gave it.
    const char* language = Config::GetString("Language");
    char setting[SettingNameSize];
    snprintf(setting, sizeof setting, "text.%s.run.%d.%s", language != nullptr ? language : "", number, field);
    if (const char* value = Config::GetString(setting)) text = Copy(value);
}

}  // namespace

void StartLocation::Start(MObject& boarder) {
    // With X = (0, 0, 1) the velocity is 2 * X + (0, 1, 0) = (0, 1, 2).
    const vec3& x = matrix.R.X;
    boarder.Place(GetLocation(), x, LeavingSpeed * x + LeavingLift);
}

void StartLocation::LoadTexts(int run) {
    // Positions count from 0 but the settings from 1, so run 0 looks up "run.1".
    TakeSetting(name, run + 1, "name");
    TakeSetting(description, run + 1, "desc");
}

void StartLocation::LoadRunTexts() {
    for (int run = 0; run < Game::GetRunCount(); ++run) {
        // Positions without a starter are skipped.
        if (RunStarter* starter = Game::GetRunStarter(run)) starter->LoadTexts(run);
    }
}

void StartLocation::Load(FILE* file, const char*) {
    auto start = std::make_unique<StartLocation>();
    const Placement boarders = ReadPlacement(file);
    start->SetLocation(boarders.location);
    // The subtraction is unsigned, so run number 0 wraps to 0xFFFFFFFF and becomes -1, which is
    // not registered below; run number 1 becomes index 0.
    start->runIndex = static_cast<int>(Utility::ReadU32LE(file) - 1u);
    start->name = ReadText(file);
    start->description = ReadText(file);
    start->LoadHeading(file);
    start->parTime = static_cast<int>(std::min<uint32_t>(Utility::ReadU32LE(file), MaxParSeconds));
    // On a record cut short, start still owns the object and frees it, and nothing has been
    // registered yet.
    if (Utility::ReadPastEnd(file)) return;
    // Ownership is given up here; the plain pointer serves the calls below.
    StartLocation* placed = start.release();
    Model::AddStaticObject(placed);
    if (placed->runIndex >= 0) Game::RegisterRunStarter(placed, placed->runIndex);
    const bool makeBoarders = !Config::GetBool("PerfTest") && !Config::GetBool("Camera");
    for (int player = 0; player < GetPlayerCount(); ++player) {
        // The player is selected first because the camera and Game calls below take no player
        // number.
        SetCurrentPlayer(player);
        if (makeBoarders && !Snowboarder::WasCreated(player)) {
            Snowboarder* boarder = Snowboarder::CreateForPlayer(player, boarders.visual, boarders.solid);
            AimCameraAt(boarder);
            Game::SetBoarder(boarder);
            placed->Start(*boarder);
        }
        // Marked even when the settings above kept a boarder from being made.
        Snowboarder::SetCreated(player);
    }
}

bool StartLocation::Write(FILE* file, const vec3& location, uint32_t boarderVisual, uint32_t boarderSolid,
                          uint32_t runNumber, const char* name, const char* description, float headingDegrees,
                          uint32_t parSeconds) {
    // The fields go out in the order Load reads them, and the chain stops at the first failed
    // write, leaving a partial record.
    return Model::WriteObjectType(file, ObjectType::StartLocation) &&
           WritePlacement(file, location, boarderVisual, boarderSolid) && Utility::WriteU32LE(file, runNumber) == 4 &&
           Utility::WriteTextLine(file, name) && Utility::WriteTextLine(file, description) &&
           WriteHeading(file, headingDegrees) && Utility::WriteU32LE(file, parSeconds) == 4;
}

void StartLocation::LoadBoarder(FILE* file, const char*) {
    const Placement placement = ReadPlacement(file);
    if (Utility::ReadPastEnd(file)) return;
    // Unlike Load, this neither asks whether player 0 already has a boarder nor marks one as
    // created.
    Snowboarder* boarder = Snowboarder::Make(0);
    boarder->SetLocation(placement.location);
    boarder->visual = Model::GetGModel(placement.visual);
    boarder->solid = Model::GetSModel(placement.solid);
    Model::AddDynamicObject(boarder);
    AimCameraAt(boarder);
}

bool StartLocation::WriteBoarder(FILE* file, const vec3& location, uint32_t visual, uint32_t solid) {
    return Model::WriteObjectType(file, ObjectType::Boarder) && MObject::WritePlacement(file, location, visual, solid);
}
