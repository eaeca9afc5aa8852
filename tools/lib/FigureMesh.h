#pragma once
// The boarder's figure as the files its "stk" loader reads (world/StickMan.h): the eleven part
// meshes, each modelled in its part's frame (the limbs hang along −y from their upper joint,
// sized as the figure's mass table's boxes; the board lies along x, 1.65 long and 0.3 wide, with
// the boots and bindings on top), and the textures they name (tools/lib/FigureTextures.h), which
// have plain names and lie in the data directory beside the "figure" directory of the meshes.
// Light is painted into the faces as it falls on the figure standing in its rest pose.

#include <string>
#include <vector>

#include "tools/lib/PropMesh.h"
#include "world/MeshFile.h"
#include "world/StickMan.h"

namespace FigureMesh {

struct Figure {
    MeshFile::Mesh parts[StickMan::PartCount];  // by part index
    std::vector<PropMesh::Texture> textures;
};

Figure Make();

// Writes the parts and their textures into directory (the data directory), making its "figure"
// directory; false with *reason when a file could not be written.
bool WriteAll(const std::string& directory, std::string* reason);

// Every file WriteAll writes, relative to the directory, in the order it writes them.
std::vector<std::string> Files();

}  // namespace FigureMesh
