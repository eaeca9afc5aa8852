#pragma once
// An image of a prop's mesh for a level-of-detail model's far level: the mesh drawn from the side
// (looking along +x, +z to the right, as the image model shows it to a camera looking along +x)
// without perspective, textured as the game textures it, cut out against the empty background.

#include <memory>
#include <vector>

#include "tools/lib/PropMesh.h"

class bitmap32;

namespace MeshImpostor {

// The prop in a columns x rows image showing width x height world units, its origin at the
// middle of the bottom row. Faces naming a texture the prop lacks are left out.
std::unique_ptr<bitmap32> Render(const PropMesh::Prop& prop, int columns, int rows, float width, float height);

}  // namespace MeshImpostor
