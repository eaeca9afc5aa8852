/*
 * Holds the ground textures and the 256 shades, and mixes them into node textures. LoadTypes reads
 * its images through LoadChain, which checks each one and cuts or filters it into eight square
 * levels; ComposeNodeTexture later samples those chains by coverage, noise and lightmap byte. The
 * chains, the type count and the shade table are file-wide state, so the types have to be loaded
 * before composing. Shades are multiplied into the finished texels, which is why both reload
 * paths, the Lua command and the F4 check, flush the cached node textures after loading a table.
 */
#include "terrain/Surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "terrain/CoverageLookup.h"
#include "terrain/LoadProgress.h"
#include "terrain/SurfaceCache.h"

namespace Surface {
namespace {

const char ShadeTableFile[] = "shadetable.psd";

struct BuiltInType {
    const char* files[2];
    SurfaceParameters parameters;
};

// The surface types in coverage order; an empty row ends the table.
const BuiltInType BuiltInTypes[] = {
    {{"forest0.psd", "forest1.psd"}, {{0, 0.7f, 0, 0, 1, 0.5f}}},
    {{"ice0.psd", "ice1.psd"}, {{0, 0.02f, 0, 0, 1, 0.2f}}},
    {{"granular0.psd", "granular1.psd"}, {{0.1f, 0.04f, 0.002f, 300, 3, 0.8f}}},
    {{"hardpack0.psd", "hardpack1.psd"}, {{0, 0.03f, 0.001f, 0, 1, 1}}},
    {{"powder0.psd", "powder1.psd"}, {{0.4f, 0.05f, 0.01f, 600, 5, 0.8f}}},
    {{"rock0.psd", "rock1.psd"}, {{0, 0.8f, 0, 0, 1, 0.2f}}},
    {{"sand0.psd", "sand1.psd"}, {{0, 0.2f, 0.003f, 0, 1, 0.8f}}},
    {{"asphalt0.psd", "asphalt1.psd"}, {{0, 0.8f, 0, 0, 1, 0.2f}}},
    {{"water0.psd", "water1.psd"}, {{2, 0.05f, 0.007f, 500, 8, 0.8f}}},
    {{nullptr, nullptr}, {}},
};

using Chain = std::array<std::unique_ptr<bitmap32>, ChainLevels>;

struct SurfaceType {
    Chain textures[2];
    SurfaceParameters parameters;
};

SurfaceType types[MaxTypes];
// Types below this index have both chains loaded. LoadTypes raises it one type at a time, so after
// a failed load it counts just the finished ones.
int typeCount = 0;
uint8_t shades[ShadeEntries][3];

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// One plus the one bits directly below the highest one bit of height: 1.5 W rows hold two levels.
int StoredLevels(int height) {
    int bit = 30;
    while (bit > 0 && (height & (1 << bit)) == 0) --bit;
    int levels = 1;
    for (--bit; bit >= 0 && (height & (1 << bit)) != 0; --bit) ++levels;
    // A 128 x 255 image has eight adjacent one bits and so stores all eight levels, 128 down to 1;
    // longer runs are cut to ChainLevels.
    return std::min(levels, ChainLevels);
}

// The size x size square at the left of the image's rows from top.
std::unique_ptr<bitmap32> CopySquare(const bitmap32& image, int top, int size) {
    auto level = std::make_unique<bitmap32>(size, size);
    for (int row = 0; row < size; ++row) {
        memcpy(level->pixels + row * size, image.pixels + (top + row) * image.width, size * sizeof(uint32_t));
    }
    return level;
}

std::unique_ptr<bitmap32> Halved(const bitmap32& previous) {
    auto level = std::make_unique<bitmap32>(std::max(1, previous.width / 2), std::max(1, previous.height / 2));
    Bitmap::HalveFiltered(previous.width, previous.height, previous.pixels, level->pixels);
    return level;
}

// Checks the image against the chain rules; width is the width type 0's first texture set (0 while
// it is the one being loaded).
void CheckChainImage(const bitmap32& image, const char* fileName, int width) {
    if (!IsPowerOfTwo(image.width)) {
        throw Error("Surface texture '%s' is %d pixels wide, not a power of two.", fileName, image.width);
    }
    // Level 0 is a full square, so this guarantees that LoadChain can copy it and has a level to
    // halve from.
    if (image.height < image.width) {
        throw Error("Surface texture '%s' is %d pixels high, less than its width %d.", fileName, image.height, image.width);
    }
    // ComposeNodeTexture takes the edge length and wrap mask from type 0 alone, so a chain of
    // another width would be read with the wrong row stride.
    if (width != 0 && image.width != width) {
        throw Error("Surface texture '%s' is %d pixels wide, the first one %d.", fileName, image.width, width);
    }
}

Chain LoadChain(const char* fileName, int width) {
    std::unique_ptr<bitmap32> image(LoadPSD(fileName));
    if (image == nullptr) throw Error("Can't load image '%s'.", fileName);
    CheckChainImage(*image, fileName, width);
    const int stored = StoredLevels(image->height);
    Chain chain;
    int size = image->width, top = 0;
    for (int level = 0; level < ChainLevels; ++level) {
        LoadProgress::Update();
        // Stored squares sit one below another: a 256 x 384 image gives level 0 from row 0 and
        // level 1 (128 wide) from row 256, then levels 2 to 7 are halved. The second test stops a
        // level whose rows would run past the image's end.
        if (level < stored && top + size <= image->height) {
            chain[level] = CopySquare(*image, top, size);
            top += size;
        } else {
            chain[level] = Halved(*chain[level - 1]);
        }
        size = std::max(1, size / 2);
    }
    return chain;
}

void FillRamp() {
    for (int i = 0; i < ShadeEntries; ++i) {
        shades[i][0] = static_cast<uint8_t>(i);
        shades[i][1] = static_cast<uint8_t>(i);
        // Blue runs from 50 to 63 + 127 + 50 = 240, so it fits a byte and tints the dark shades
        // blue.
        shades[i][2] = static_cast<uint8_t>((i >> 2) + (i >> 1) + 50);
    }
}

// shadetable_reset (optional image name): the name stays inside the data directory.
int ShadeTableResetFromLua() {
    const char* name = Lua::ArgCount() >= 1 && Lua::TypeOf(1) != Lua::Type::Nil ? Lua::CheckString(1) : ShadeTableFile;
    // A refused name leaves the current shades and node textures as they are.
    if (!Utility::IsPlainName(name)) {
        Console::Printf("Shade table '%s' is not a file name of the data directory.", name);
        return 0;
    }
    LoadShadeTable(name);
    FlushNodeTextures();
    return 0;
}

}  // namespace

void Open() {
    FillNoiseTable();
    LoadShadeTable(ShadeTableFile);
    Lua::Register("shadetable_reset", ShadeTableResetFromLua);
}

void LoadTypes() {
    FreeTypes();
    for (int i = 0; i < MaxTypes && BuiltInTypes[i].files[0] != nullptr; ++i) {
        SurfaceType& type = types[i];
        for (int variant = 0; variant < 2; ++variant) {
            LoadProgress::Update();
            // Only the very first image has nothing to match; from then on type 0's first texture,
            // already in place, sets the width.
            const int width = i == 0 && variant == 0 ? 0 : types[0].textures[0][0]->width;
            type.textures[variant] = LoadChain(BuiltInTypes[i].files[variant], width);
        }
        type.parameters = BuiltInTypes[i].parameters;
        typeCount = i + 1;
    }
}

void FreeTypes() {
    // Walks all 16 slots, not just typeCount, because a load that threw may have left one chain of
    // an uncounted type behind.
    for (SurfaceType& type : types) {
        for (Chain& chain : type.textures) {
            for (auto& level : chain) level.reset();
        }
    }
    typeCount = 0;
}

int GetTypeCount() { return typeCount; }

const SurfaceParameters* GetType(int index) {
    if (typeCount == 0) return nullptr;
    return &types[index >= 0 && index < typeCount ? index : 0].parameters;
}

int GetTypeAt(const vec3& point) { return Terrain::GetSurfaceType(point); }

const bitmap32& GetTexture(int type, int variant, int level) {
    KESTRUNE_ASSERT(type >= 0 && type < typeCount && (variant == 0 || variant == 1) && level >= 0 && level < ChainLevels,
                    "ask for a loaded type's texture 0 or 1 at level 0 to 7");
    return *types[type].textures[variant][level];
}

void LoadShadeTable(const char* fileName) {
    std::unique_ptr<bitmap32> image(LoadPSD(fileName));
    if (image == nullptr) {
        FillRamp();
        return;
    }
    // The loop below reads 256 pixels in a run whatever the image's shape, so 16 x 16 and 256 x 1
    // both serve, while a smaller image would be read past its end.
    if (static_cast<long>(image->width) * image->height < ShadeEntries) {
        Console::Printf("Shade table '%s' has under 256 pixels: a grey ramp stands in.", fileName);
        FillRamp();
        return;
    }
    for (int i = 0; i < ShadeEntries; ++i) {
        const uint32_t pixel = image->pixels[i];
        shades[i][0] = static_cast<uint8_t>(pixel >> 24);
        shades[i][1] = static_cast<uint8_t>(pixel >> 16);
        shades[i][2] = static_cast<uint8_t>(pixel >> 8);
    }
}

const uint8_t* GetShade(int value) { return shades[value & 255]; }

void Update(const InputSample&) {
    if (!Config::GetBool("F4Pressed")) return;
    LoadShadeTable(ShadeTableFile);
    FlushNodeTextures();
}

void ComposeNodeTexture(bitmap32& target, int x, int z, int scale, const uint8_t lightmap[TileTexels],
                        const uint8_t coverage[TileTexels], const uint16_t noise[TileTexels]) {
    KESTRUNE_ASSERT(typeCount > 0, "load the surface types before composing node textures");
    KESTRUNE_ASSERT(target.width == TileSide && target.height == TileSide, "compose into a 64 x 64 bitmap");
    // Each scale above 6 moves one level down the chain: scale 8 uses level 2, where a 256-wide
    // texture has 64 texels. Scales past 13 stay at level 7.
    const int m = std::clamp(scale - 6, 0, ChainLevels - 1);
    const int e = types[0].textures[0][m]->width, mask = e - 1;
    const uint32_t* sources[MaxTypes][2];
    for (int t = 0; t < MaxTypes; ++t) {
        // Filling all 16 slots lets the 4-bit coverage index below go without a range check; with
        // nine types loaded, coverage 12 shows type 8.
        const SurfaceType& type = types[std::min(t, typeCount - 1)];
        for (int variant = 0; variant < 2; ++variant) sources[t][variant] = type.textures[variant][m]->pixels;
    }
    const int column0 = x >> m, row0 = z >> m;
    uint32_t* out = target.pixels;
    for (int i = 0; i < TileSide; ++i) {
        const int sourceRow = ((row0 + i) & mask) * e;
        for (int j = 0; j < TileSide; ++j, ++out) {
            const int k = i * TileSide + j;
            // The start comes from the node's position and the mask wraps it, which works because
            // e is a power of two: with e = 64, column 70 reads column 6.
            const uint32_t texel = sources[coverage[k] & 15][noise[k] >> 15][sourceRow + ((column0 + j) & mask)];
            const uint8_t* shade = shades[lightmap[k]];
            // The product is shifted by 8, not divided by 255, so even a full shade darkens a
            // little: 255 * 255 >> 8 is 254.
            const uint32_t r = ((texel >> 24) * shade[0]) >> 8, g = (((texel >> 16) & 255) * shade[1]) >> 8;
            const uint32_t b = (((texel >> 8) & 255) * shade[2]) >> 8;
            *out = r << 24 | g << 16 | b << 8 | 255;
        }
    }
}

}  // namespace Surface
