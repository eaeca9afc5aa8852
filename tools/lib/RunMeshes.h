#pragma once
// The meshes that mark a mountain's runs and its chair lift, written into the data directory by
// the model generator and named in the mountain's visual-model table: a finish banner between two
// posts, the lift's base and top stations and a tower. They are built of boxes and wheels in
// painted steel, timber decks and red roofs under snow, lit in their textures as the props are
// (tools/lib/PropMesh.h).
//
// Their frames are the game's: a finish line's X axis runs along its run, so the banner spans z;
// a station's or tower's cable runs through its local point (0, 7, 7) (world/LiftRide.h). The
// finish banner, the base and the tower stand on their origins at the ground; the top station's
// origin is the spot a boarder rides away from, StandingHeight above the snow, and its station
// stands beyond it along z.

#include <string>
#include <vector>

#include "tools/lib/PropMesh.h"

namespace RunMeshes {

// The centre of a boarder in the midpoint pose above the snow under its board.
constexpr float StandingHeight = 0.69f;
constexpr float BannerHalfSpan = 12.0f;  // the banner's posts at z = ±BannerHalfSpan

// The visual models, in the order the table lists them.
constexpr const char* Banner = "finish.qvm";
constexpr const char* LiftBase = "lift_base.qvm";
constexpr const char* LiftTop = "lift_top.qvm";
constexpr const char* LiftTower = "lift_tower.qvm";
const std::vector<std::string>& TableModels();

// Each model's mesh with its textures.
PropMesh::Prop MakeBanner();
PropMesh::Prop MakeBase();
PropMesh::Prop MakeTop();
PropMesh::Prop MakeTower();

// Writes every mesh and texture into directory; false with *reason when a file could not be written.
bool WriteAll(const std::string& directory, std::string* reason);
// Every file WriteAll writes, in order.
std::vector<std::string> Files();

}  // namespace RunMeshes
