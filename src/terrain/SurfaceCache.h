#pragma once
// The surface node textures: every terrain area drawn gets a 64 x 64 texture synthesised from
// the surface types, its lightmap and coverage tiles and the noise. Built textures stay in a hash
// table of 8192 entries keyed by origin and level (15 probes, no chains); at most
// "SurfaceNodeBuildLimit" entries are claimed per view, after which requests climb to a coarser
// ancestor (up to three levels); above 732 live textures the oldest are cut back to 696; texture
// objects of emptied entries wait on a reuse stack of 768 instead of being deleted.
//
// A texture of level t at origin (x, z) (file frame: world + 32768) covers the square of side
// 2^t from there: its 64 texels lie 2^t / 63 world units apart, the centres of the first and the
// last on the square's edges. Levels run from 4 to 16 (16 is the whole world).

namespace Render {
class Texture;
}

namespace Surface {

constexpr int CacheEntries = 8192;
constexpr int ProbeWindow = 15;
constexpr int ReuseStackSize = 768;
constexpr int MostLiveTextures = 732;  // above this a request first evicts ...
constexpr int LiveAfterEviction = 696;  // ... down to this
constexpr int FinestTextureLevel = 4;

// The texture of the node square at (x, z) (file frame) of level (side 2^level) for view (one
// number per viewport and frame). Changes the three values to what the texture covers: a level
// below 4 becomes 4 with x and z rounded down to multiples of 16, and once this view's build
// limit is spent a missing texture is looked for up to three levels coarser (x and z rounded down
// to that level's grid), the third of them built when it is missing too. Writes "hash_keys.txt"
// (the cached keys, "x z level" a line) once in a run, at the first view after view 100 that
// built nothing; with "ShowCacheUsage" set queues the table's ages at (0, 352) once per view.
// Needs the surface types loaded and the GL context.
//
// When all 15 slots of a key's window were used in this view (the thrash count goes up), the
// window's last slot gives up its texture to the key.
Render::Texture* GetNodeTexture(int& x, int& z, int& level, int view);

// Empties every entry, their textures to the reuse stack (deleted once it holds 768): the next
// use of each node builds its texture again. After the lightmaps or the shade table changed.
void FlushNodeTextures();
// The same as FlushNodeTextures, when a mountain is unloaded.
void Clear();
// Empties every entry as FlushNodeTextures does, then deletes every texture on the reuse stack
// and the usage display's. Shut-down, while the GL context lives.
void Close();

// Texels of every node texture in existence (in entries or on the reuse stack).
int GetCacheTexelCount();
// Entries holding a texture.
int GetActiveNodeCount();
// Claims of a full probe window, since start-up.
int GetThrashCount();
// Entries claimed during the current view.
int GetNodesBuiltCount();

// For the benchmarks: textures the age passes evicted, and the microseconds spent building node
// textures (synthesis and upload), both since start-up.
int GetEvictionCount();
long long GetBuildMicroseconds();

}  // namespace Surface
