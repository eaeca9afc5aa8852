#pragma once
// The loaders of the records that mark runs and lifts (starts, bare boarders, finish lines and
// the lift's stations) with the lift table's per-mountain functions, as start-up registers them,
// for tests whose loop or store forgot them.

#include "game/Game.h"
#include "world/FinishLine.h"
#include "world/Lift.h"
#include "world/Model.h"
#include "world/StartLocation.h"

namespace RunObjectLoaders {

inline void AddObjectLoaders() {
    Model::AddObjectLoader(ObjectType::StartLocation, StartLocation::Load);
    Model::AddObjectLoader(ObjectType::Boarder, StartLocation::LoadBoarder);
    Model::AddObjectLoader(ObjectType::FinishLine, FinishLine::Load);
    Model::AddObjectLoader(ObjectType::LiftBase, LiftBase::Load);
    Model::AddObjectLoader(ObjectType::LiftSupport, LiftSupport::Load);
    Model::AddObjectLoader(ObjectType::LiftTop, LiftTop::Load);
}

inline void AddLiftFunctions() {
    Game::RegisterInitFunction(LiftTable::Reset);
    Game::RegisterPostLoadFunction(LiftTable::BuildChains);
    Game::RegisterClearFunction(LiftTable::Clear);
}

}  // namespace RunObjectLoaders
