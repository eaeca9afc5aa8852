#pragma once
// The questions the rest of the game asks of the coverage blocks: the surface type under a world
// point (the boarder physics) and the 64 x 64 lightmap and coverage tiles under a terrain node
// (the node textures). Both decode the blocks' runs and dither between neighbouring types with
// noise, so borders between types are not blocky.

#include <cstdint>

#include "core/Geometry.h"
#include "terrain/SurfaceNoise.h"
#include "terrain/TerrainCoverage.h"

namespace Terrain {

// The surface type (0 to 15) at p's x and z; y is ignored. The first block in table order (finest
// first) whose texel cell holds the point answers, its last texel row and column left out; of the
// cell's four corners the farther neighbour is taken where the point's fraction across the cell
// exceeds a noise threshold (Surface::FractalNoise). 0 where no block answers.
int GetSurfaceType(const vec3& p);

// Fills the two tiles (rows of 64, row i along z) of the node at (x, z) fine units of span
// 2^scale (scale = node level + 2, at least 6), texels 2^(scale - 6) apart: the blocks from the
// first one that holds the whole node back to the finest, coarse first so finer data lands on
// top. Blocks as fine as the node's texels give their texel under each; coarser ones interpolate
// their lightmap bilinearly and dither their types with the node's noise tile. Texels no block
// covers are type 0 at brightness 255.
void FillLightmapTile(uint8_t lightmap[Surface::TileTexels], uint8_t coverage[Surface::TileTexels], int x, int z,
                      int scale, const uint16_t noise[Surface::TileTexels]);

// The type at column of row of the block, decoded from the row's runs (through the skip index
// when the block has one), and in *next the type of the column after it (the same when column is
// the row's last).
int DecodeType(const CoverageBlock& block, int row, int column, int* next);

}  // namespace Terrain
