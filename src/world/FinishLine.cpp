/*
 * Ends the run of each playing boarder that comes near an armed finish line, and reads and writes
 * such lines in object files. Loading enters a line both in the run registry, which can arm it,
 * and in player 0's moving objects, from which it gets its updates.
 */
#include "world/FinishLine.h"

#include <memory>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/Players.h"
#include "game/UI.h"
#include "world/BoarderReach.h"
#include "world/Model.h"

namespace {

void RegisterFinishLineLoader() { Model::AddObjectLoader(ObjectType::FinishLine, FinishLine::Load); }
// The comma expression queues the registration during static initialisation; the loader itself is
// added when the init functions run.
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterFinishLineLoader), true);

}  // namespace

void FinishLine::Update(const InputSample& sample) {
    if (!armed) return;
    const int caller = GetCurrentPlayer();
    // Several players can finish in one tick; one already moved to the finish display is no longer
    // playing and is not found again.
    for (int player = BoarderReach::NextPlayerWithin(GetLocation(), Reach, 0); player >= 0;
         player = BoarderReach::NextPlayerWithin(GetLocation(), Reach, player + 1)) {
        SetCurrentPlayer(player);
        UI::SetMode(UI::ModeShowFinish, sample.time);
        Game::CompleteRun();
    }
    SetCurrentPlayer(caller);
}

void FinishLine::Load(FILE* file, const char*) {
    auto line = std::make_unique<FinishLine>();
    line->LoadPlacement(file);
    const uint32_t runNumber = Utility::ReadU32LE(file);
    line->LoadHeading(file);
    // A truncated record is dropped here, before anything holds a pointer to the line, and the
    // unique_ptr frees it.
    if (Utility::ReadPastEnd(file)) return;
    // Run number 0 gives index -1: the heli-drop's lines.
    Game::RegisterRunEndTrigger(line.get(), static_cast<int>(runNumber - 1u));
    // The object joins the current player's list, so player 0 is made current for the call.
    const int caller = GetCurrentPlayer();
    SetCurrentPlayer(0);
    Model::AddDynamicObject(line.release());
    SetCurrentPlayer(caller);
}

// The field order must match Load; the first failed write stops the rest.
bool FinishLine::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t runNumber,
                       float headingDegrees) {
    return Model::WriteObjectType(file, ObjectType::FinishLine) && WritePlacement(file, location, visual, solid) &&
           Utility::WriteU32LE(file, runNumber) == 4 && WriteHeading(file, headingDegrees);
}
