#pragma once
// Mesh models: the polygon meshes of ".qvm" files (world/MeshFile.h), loaded for the visual-model
// table, the boarder figure's parts and the levels of level-of-detail models. At load every part
// is rebuilt into flat arrays with one 16-bit index per corner, so it draws as one indexed call
// from client arrays.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/MeshFile.h"
#include "world/Object.h"

namespace Render {
class Texture;
}

class MeshModel : public GModel {
public:
    struct Part {
        int faceCount = 0;
        std::vector<float> vertices;   // x, y, z per corner
        std::vector<float> texCoords;  // u, v per corner
        std::vector<uint16_t> indices;  // three corners per face
        Render::Texture* texture = nullptr;  // the model texture cache's; null draws untextured
        float radius = 0.0f;  // the farthest of the file's vertices from the origin
    };

    // Draws every part in order, each with its texture, in the colour the caller set.
    void Render(View& view, int clipFlags) override;

    // The loader of the extension "qvm": the model of that file (through Utility::OpenFile).
    // Throws Error when the file cannot be opened or read, and the texture cache's error when a
    // part's texture cannot be loaded.
    static GModel* Load(const char* fileName);

    std::vector<Part> parts;  // in file order; the model's radius is the largest part radius
};

// A mesh model read from an open mesh file; fileName names it in messages. Throws as Load does.
MeshModel* MeshData(FILE* file, const char* fileName);

namespace MeshModelBuild {

// The part rebuilt for drawing, without its texture: corner k is the k-th distinct corner key in
// ascending order (MeshFile::CornerKeys), holding that vertex and texture coordinate; an
// untextured face's corners take texture coordinate 0 of the part, (0, 0) when it has none.
MeshModel::Part Rebuild(const MeshFile::Part& part);

}  // namespace MeshModelBuild
