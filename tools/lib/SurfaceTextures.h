#pragma once
// The ground textures of the terrain's surface types and the shade table that lights them.
// A texture texel is one fine unit of ground (16/63 world unit, about a quarter metre) at the
// finest level; the colours are unlit albedo, which the game multiplies by the shade table's
// colour for each lightmap byte.

#include <memory>

class bitmap32;

namespace SurfaceTextures {

// Texels across level 0 of every type texture: the ground repeats every 65 world units.
constexpr int Size = 256;
// Levels stored in each file, level 0 included: all eight the surface loader keeps, made with a
// filter that wraps, so no level is left to the loader's halving, which does not.
constexpr int StoredLevels = 8;

enum class Ground { Forest, Ice, Granular, Hardpack, Powder, Rock, Sand, Asphalt, Water };

// Texture 0 or 1 of ground with its smaller levels, Size wide. The two variants of a type share
// their mean colour, and their continuous patterns (grooves, ripples, waves), so the game's noise
// mix of them shows neither blotches nor broken lines.
std::unique_ptr<bitmap32> Texture(Ground ground, int variant);

// 256 x 1: pixel i is the light for lightmap byte i, from cool blue shade to warm sunlight.
std::unique_ptr<bitmap32> ShadeTable();

// Texels across the detail texture, which the game repeats every 16 world units.
constexpr int DetailSize = 256;
// The detail texture added over the ground near the viewer: a dark, tiling grain of faint
// mottling and sparse brighter specks, nearly black on average so that where the additive pass
// ends (and in its smallest levels) it brightens the ground by hardly anything.
std::unique_ptr<bitmap32> DetailGrain();

}  // namespace SurfaceTextures
