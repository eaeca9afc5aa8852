#pragma once
// The boarder figure's textures (tools/lib/FigureMesh.h builds the meshes that name them). The
// game draws meshes unlit, so each material is a run of bands of one texture, painted from shade
// to sun, and each face takes the band of the light it catches. The board has a texture of its
// own: its top graphic, its base and its edges, each mapped whole.

#include <string>
#include <vector>

#include "tools/lib/PropMesh.h"

namespace FigureTextures {

enum class Material {
    Jacket,
    JacketTrim,    // collar and cuffs
    JacketStripe,  // the band round the sleeves
    Pants,
    Patch,  // the knees' and the seat's reinforcement
    Boot,
    Binding,
    Strap,
    Glove,
    Helmet,
    Skin,
    Lens,
    GoggleFrame,
};

// Where a material's bands lie: the texture, its first band and how many light levels it has.
struct MaterialBands {
    PropMesh::Bands bands;
    int first;
    int levels;

    // The band of a light level (0 shade .. 1 sun).
    int BandFor(float light) const;
};
MaterialBands BandsOf(Material material);

// The board's texture and its regions, as fractions of its rows.
extern const char BoardTexture[];
constexpr float BoardTopTo = 0.5f;     // rows 0 .. half: the top graphic, nose at the left
constexpr float BoardBaseTo = 0.875f;  // then the base, nose at the left
// The rest: the edges, the steel edge in the lower rows.

// Every texture the figure's meshes name, painted, and their names in the same order.
std::vector<PropMesh::Texture> Paint();
std::vector<std::string> Names();

}  // namespace FigureTextures
