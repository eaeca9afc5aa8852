/*
 * Serves node textures out of a fixed hash table and builds missing ones on demand. GetNodeTexture
 * restarts the per-view counters when the view number changes, evicts when too many entries are
 * live, and then has Lookup find or claim an entry; an entry without a texture goes to Build,
 * which runs noise, lightmap and coverage, composition and upload. Textures move between the
 * entries and the reuse stack, owned by one of them at a time. The view stamp on each entry
 * decides both what may be evicted and what a new key may replace.
 */
#include "terrain/SurfaceCache.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/OGLTexture.h"
#include "core/SafeFile.h"
#include "formats/Assert.h"
#include "overlay/Image.h"
#include "terrain/CoverageLookup.h"
#include "terrain/Surface.h"
#include "terrain/SurfaceNoise.h"

namespace Surface {
namespace {

constexpr int EntryMask = CacheEntries - 1;
constexpr int EmptyLevel = -1;
constexpr int CoarsestLevel = 16;  // the whole world
constexpr int LookupRounds = 4;    // the request's level and up to three ancestors
constexpr int HashKeysAfterView = 100;
const char HashKeysFile[] = "hash_keys.txt";
// Evictions take textures unused for more than this many views first, then the next.
constexpr int EvictionAges[] = {50, 40, 30, 20, 10, 0};

constexpr int UsageWidth = 64, UsageHeight = CacheEntries / UsageWidth;
constexpr int UsageX = 0, UsageY = 352;

struct Entry {
    int32_t lastView = -1;
    uint16_t x = 0, z = 0;  // file frame
    int8_t level = EmptyLevel;
    std::unique_ptr<Render::Texture> texture;
};

// Everything one build needs, made on the first build and kept.
struct WorkBuffers {
    bitmap32 texture{TileSide, TileSide};
    uint16_t noise[TileTexels];
    uint8_t lightmap[TileTexels];
    uint8_t coverage[TileTexels];
};

Entry entries[CacheEntries];
std::unique_ptr<Render::Texture> reuseStack[ReuseStackSize];
int reuseCount = 0;
std::unique_ptr<WorkBuffers> work;
std::unique_ptr<bitmap32> usageBitmap;
std::unique_ptr<Render::Texture> usageTexture;

int liveEntries = 0;
int texelCount = 0;
int nodesBuilt = 0;
int thrashCount = 0;
int lastView = -1;
int buildLimit = 3;  // until the setting is first read
bool hashKeysWritten = false;
int evictionCount = 0;
long long buildMicroseconds = 0;

void Recycle(std::unique_ptr<Render::Texture> texture) {
    if (reuseCount < ReuseStackSize) {
        reuseStack[reuseCount++] = std::move(texture);
        return;
    }
    // With the stack full the texture is deleted as the parameter goes out of scope, so its texels
    // leave the total here; stacked ones stay counted.
    texelCount -= texture->GetTexelCount();
}

// Gives the entry's texture up; its key's x and z stay.
void Empty(Entry& entry) {
    if (entry.level != EmptyLevel) --liveEntries;
    if (entry.texture != nullptr) Recycle(std::move(entry.texture));
    entry.lastView = -1;
    entry.level = EmptyLevel;
}

void WriteHashKeys() {
    SafeFile::Writer writer(HashKeysFile);
    if (!writer.IsOpen()) return;
    for (const Entry& entry : entries) {
        if (entry.texture != nullptr) fprintf(writer.File(), "%d %d %d\n", entry.x, entry.z, entry.level);
    }
    writer.Commit();
}

// Each entry's age in this view as one pixel: white fading to red with age, black when empty.
void ShowUsage(int view) {
    if (usageBitmap == nullptr) usageBitmap = std::make_unique<bitmap32>(UsageWidth, UsageHeight);
    for (int i = 0; i < CacheEntries; ++i) {
        const Entry& entry = entries[i];
        const uint32_t fade = 255u - static_cast<uint32_t>(std::clamp(view - entry.lastView, 0, 255));
        usageBitmap->pixels[i] = entry.texture != nullptr ? 0xFF000000u | fade << 16 | fade << 8 | fade : 0u;
    }
    if (usageTexture == nullptr) {
        usageTexture.reset(Render::NewTextureFromBitmap(usageBitmap.get(), false, false, false, false));
    } else {
        usageTexture->Update(*usageBitmap);
    }
    Image::Draw(UsageX, UsageY, UsageWidth, UsageHeight, usageTexture.get(), 0, 0, 0xFFFFFFFF, 1.0f);
}

void StartView(int view) {
    // Tests the view that just ended, so it has to run before nodesBuilt and lastView are
    // overwritten.
    if (!hashKeysWritten && lastView > HashKeysAfterView && nodesBuilt == 0) {
        hashKeysWritten = true;  // once, whether or not the file opens
        WriteHashKeys();
    }
    nodesBuilt = 0;
    lastView = view;
    if (Config::GetBool("ShowCacheUsage")) ShowUsage(view);
    buildLimit = Config::GetInt("SurfaceNodeBuildLimit");
}

void EvictNodeTextures(int count, int view) {
    // A random start with wrap-around spreads evictions over the table, so the same low slots
    // don't go first each time.
    const int start = rand() % CacheEntries;
    int evicted = 0;
    // The first pass takes entries unused for 51 views or more; the last still spares those used
    // in this view, so fewer than count may go.
    for (int age : EvictionAges) {
        for (int k = 0; k < CacheEntries; ++k) {
            Entry& entry = entries[(start + k) & EntryMask];
            if (entry.level == EmptyLevel || view - entry.lastView <= age) continue;
            Empty(entry);
            ++evictionCount;
            if (++evicted == count) return;
        }
    }
}

// The slot for the key becomes the key's, its old texture recycled.
void Claim(Entry& slot, int x, int z, int level) {
    if (slot.level == EmptyLevel) ++liveEntries;
    if (slot.texture != nullptr) Recycle(std::move(slot.texture));
    ++nodesBuilt;
    slot.x = static_cast<uint16_t>(x);
    slot.z = static_cast<uint16_t>(z);
    slot.level = static_cast<int8_t>(level);
}

// The entry of the key, or a claimed one for it; climbs to ancestors while the build limit is
// spent, writing the ancestor's key back.
Entry& Lookup(int& x, int& z, int& level, int view) {
    for (int round = 1;; ++round) {
        // Shifting by the level turns the origin into a grid index, so nodes side by side along x
        // start at adjacent slots: x 64, z 32 at level 4 gives 2 * 97 + 4 + 772 = 970, and the
        // window is slots 970 to 984.
        const int home = ((z >> level) * 97 + (x >> level) + level * 193) & EntryMask;
        Entry* victim = nullptr;
        for (int k = 0; k < ProbeWindow; ++k) {
            Entry& entry = entries[(home + k) & EntryMask];
            // An empty slot does not end the search: entries are emptied singly, so the key may
            // still sit further along the window.
            if (entry.level == level && entry.x == x && entry.z == z) return entry;
            // The last slot not used in this view wins, empty or not; slots stamped with this view
            // are passed over because their textures were handed out in it.
            if (entry.lastView < view) victim = &entry;
        }
        // With the limit spent, a level 4 request goes on to levels 5, 6 and 7. Round 4 claims
        // even then, so nodesBuilt can pass the limit but the request still ends with an entry.
        if (round < LookupRounds && nodesBuilt >= buildLimit && level < CoarsestLevel) {
            ++level;
            x &= -(1 << level);
            z &= -(1 << level);
            continue;
        }
        if (victim == nullptr) {
            ++thrashCount;
            victim = &entries[(home + ProbeWindow - 1) & EntryMask];
        }
        Claim(*victim, x, z, level);
        return *victim;
    }
}

Render::Texture* Build(Entry& entry, int x, int z, int level, int view) {
    const auto started = std::chrono::steady_clock::now();
    if (work == nullptr) work = std::make_unique<WorkBuffers>();
    // One world unit is 63/16 fine units, so a 16-unit node is 63 fine units wide and its last
    // texel falls on the next node's first.
    const int fineX = (x * 63) >> 4, fineZ = (z * 63) >> 4, scale = level + 2;
    // Order matters: the noise is an input to the lightmap and coverage step, and composing reads
    // all three tiles.
    BuildNoiseTile(work->noise, fineX, fineZ, scale);
    Terrain::FillLightmapTile(work->lightmap, work->coverage, fineX, fineZ, scale, work->noise);
    ComposeNodeTexture(work->texture, fineX, fineZ, scale, work->lightmap, work->coverage, work->noise);
    if (reuseCount == 0) {
        entry.texture.reset(Render::NewTextureFromBitmap(&work->texture, false, true, false, false));
        texelCount += entry.texture->GetTexelCount();
    } else {
        // A recycled texture fits because node textures are all 64 x 64, and its texels are still
        // in the total.
        entry.texture = std::move(reuseStack[--reuseCount]);
        entry.texture->Update(work->texture);
    }
    entry.lastView = view;
    buildMicroseconds +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    return entry.texture.get();
}

}  // namespace

Render::Texture* GetNodeTexture(int& x, int& z, int& level, int view) {
    KESTRUNE_ASSERT(x >= 0 && x <= 0xFFFF && z >= 0 && z <= 0xFFFF && level <= CoarsestLevel,
                    "ask for a node texture in the file frame (0..65535) of level 16 or finer");
    if (view != lastView) StartView(view);
    if (level < FinestTextureLevel) {
        level = FinestTextureLevel;
        x &= -(1 << FinestTextureLevel);
        z &= -(1 << FinestTextureLevel);
    }
    // Evicting comes before Lookup, because a freshly claimed entry keeps its old stamp until
    // Build and could be emptied again. With 733 live, 37 are asked for.
    if (liveEntries > MostLiveTextures) EvictNodeTextures(liveEntries - LiveAfterEviction, view);
    Entry& entry = Lookup(x, z, level, view);
    if (entry.texture != nullptr) {
        entry.lastView = view;
        return entry.texture.get();
    }
    return Build(entry, x, z, level, view);
}

void FlushNodeTextures() {
    for (Entry& entry : entries) Empty(entry);
}

void Clear() { FlushNodeTextures(); }

void Close() {
    // Flushing first moves the entries' textures to the stack, so the loop below covers them too
    // and the texel count ends at 0.
    FlushNodeTextures();
    for (int i = 0; i < reuseCount; ++i) {
        texelCount -= reuseStack[i]->GetTexelCount();
        reuseStack[i].reset();
    }
    reuseCount = 0;
    usageTexture.reset();
    usageBitmap.reset();
    work.reset();
}

int GetCacheTexelCount() { return texelCount; }
int GetActiveNodeCount() { return liveEntries; }
int GetThrashCount() { return thrashCount; }
int GetNodesBuiltCount() { return nodesBuilt; }
int GetEvictionCount() { return evictionCount; }
long long GetBuildMicroseconds() { return buildMicroseconds; }

}  // namespace Surface
