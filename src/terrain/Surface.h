#pragma once
// The kinds of ground: a built-in table of surface types, each with two tiling texture chains and
// six physical parameters (the boarder physics gives them their meaning); the shade table that
// turns lightmap bytes into colours; and the composition of a 64 x 64 node texture from a node's
// coverage, lightmap and noise tiles. A coverage value 0 to 15 is an index into the table.

#include <cstdint>

#include "core/Geometry.h"
#include "terrain/SurfaceNoise.h"

class bitmap32;
struct InputSample;

namespace Surface {

constexpr int MaxTypes = 16;
constexpr int ChainLevels = 8;
constexpr int ShadeEntries = 256;

// Parameters 0 to 5 of a surface type, in the table's order.
struct SurfaceParameters {
    float p[6];
};

// Start-up: fills the noise table, loads "shadetable.psd" and registers shadetable_reset (an image
// name, "shadetable.psd" without one: the shade table loaded, the node textures flushed).
void Open();

// A mountain load's "surface textures" step: frees the loaded types, then loads the built-in
// table's textures (data files, the mountain's first). Each chain keeps eight levels, level 0
// first, each half the one before: the file's stored levels (a W-wide image holds level 0 as its
// top W x W square, then each smaller level at the left of the rows below, as many as one plus
// the one bits directly below the highest one bit of its height), the rest halved with the
// filter. Throws Error "Can't load image '<name>'." for a file that does not load, and names the
// file for one of a width not a power of two, one shorter than its width, or one of another
// width than type 0's first texture. Keeps the loading screen moving.
void LoadTypes();
// Deletes every chain; no types afterwards.
void FreeTypes();
int GetTypeCount();

// The parameters of type index; an index below 0 or not below the count gives type 0's. Null
// while no types are loaded.
const SurfaceParameters* GetType(int index);
// The surface type under the point (Terrain::GetSurfaceType).
int GetTypeAt(const vec3& point);
// Level 0 to 7 of texture 0 or 1 of a loaded type.
const bitmap32& GetTexture(int type, int variant, int level);

// Loads the shade table from the image's first 256 pixels, row by row. Without an image the
// built-in ramp (i, i, (i >> 2) + (i >> 1) + 50) stands in, silently; an image of fewer pixels
// gets the ramp and a console line.
void LoadShadeTable(const char* fileName);
// The red, green and blue bytes of the shade of lightmap byte value.
const uint8_t* GetShade(int value);

// Once per tick: while "F4Pressed" is set (the debug key), reloads "shadetable.psd" and flushes
// the node textures, so every node is built again in the new shades.
void Update(const InputSample& sample);

// Writes the 64 x 64 texture of the node at (x, z) fine units of span 2^scale into target: each
// texel from texture (noise bit 15) of its coverage type (values beyond the loaded types show the
// last one) at chain level scale - 6 (0 to 7), tiling at world-fixed positions, multiplied by the
// shade of its lightmap byte, alpha 255. Needs the types loaded.
void ComposeNodeTexture(bitmap32& target, int x, int z, int scale, const uint8_t lightmap[TileTexels],
                        const uint8_t coverage[TileTexels], const uint16_t noise[TileTexels]);

}  // namespace Surface
