#include "tools/lib/BrenvaleObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "formats/Assert.h"
#include "tools/lib/BrenvaleCoverage.h"
#include "tools/lib/Ground.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/Props.h"
#include "world/Model.h"
#include "world/OrientedStatic.h"
#include "world/Solids.h"
#include "world/Tree.h"

namespace BrenvaleObjects {
namespace {

constexpr float Degrees = 57.29578f;
constexpr uint32_t ScatterSeed = 0x7EE5;
constexpr uint32_t DensitySeed = 0xDE45;
constexpr uint32_t SpeciesSeed = 0x5BEC;
constexpr uint32_t RockSeed = 0x50C4;

// The scatter: one candidate per TreeSpacing square, jittered, kept by the local chance.
constexpr float TreeSpacing = 7.0f;
constexpr float Jitter = 0.9f;  // of the spacing
constexpr float BandChanceAtEdge = 0.75f, BandChanceAtEnd = 0.45f;
constexpr float ForestChanceLeast = 0.05f, ForestChanceRange = 0.3f;
constexpr float DensityWavelength = 260.0f, SpeciesWavelength = 380.0f;
constexpr float PineAbove = 0.2f;            // of the species noise: pines grow in patches
constexpr float HighForest = 60.0f;          // below the tree line: only small trees above it
constexpr float BandAboveTreeLine = 120.0f;  // small trees along the runs this far above it

// The hut: off the easy run, on the flattest forest ground at that distance.
constexpr float HutOffset = 70.0f;     // from the corridor's edge
constexpr float HutFootprint = 4.0f;   // half its longest side
constexpr float HutClearance = 40.0f;  // from every corridor's edge
constexpr float HutKeepOut = 11.0f;    // no tree nearer
constexpr float MeshFirKeepOut = 4.0f;
constexpr float HutSiteReach = 31.0f;  // of the hut, its fir and their keep-outs
// Rocks: one per RockEvery units along each run, off its edge.
constexpr float RockEvery = 420.0f;
constexpr float RockNearest = 8.0f, RockFarthest = 30.0f;  // beyond the edge
constexpr float RockKeepOut = 5.0f;                        // no tree nearer than this past its reach

// --- Corridors ----------------------------------------------------------------------------------

struct Stretch {
    float ax, az, bx, bz, half;
};

std::vector<Stretch> Stretches(const std::vector<RunsFile::Run>& runs) {
    std::vector<Stretch> stretches;
    for (const RunsFile::Run& run : runs) {
        for (size_t k = 0; k + 1 < run.centre.size(); ++k) {
            stretches.push_back({static_cast<float>(run.centre[k].x), static_cast<float>(run.centre[k].z),
                                 static_cast<float>(run.centre[k + 1].x), static_cast<float>(run.centre[k + 1].z),
                                 static_cast<float>(run.width) * 0.5f});
        }
    }
    return stretches;
}

float BeyondStretch(const Stretch& s, float x, float z) {
    const float dx = s.bx - s.ax, dz = s.bz - s.az, px = x - s.ax, pz = z - s.az;
    const float lengthSquared = dx * dx + dz * dz;
    const float f = lengthSquared > 0 ? std::clamp((px * dx + pz * dz) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return hypotf(px - f * dx, pz - f * dz) - s.half;
}

// The stretches that reach each cell of a coarse grid over the tree grid, for the scatter's many
// questions: how far beyond the corridors, up to Reach (anything farther counts as Reach).
class CorridorIndex {
public:
    static constexpr float Reach = 64.0f;

    explicit CorridorIndex(const std::vector<Stretch>& stretches) : stretches(stretches), cells(Side * Side) {
        for (size_t i = 0; i < stretches.size(); ++i) {
            const Stretch& s = stretches[i];
            const float reach = s.half + Reach + CellSize;
            const int c0 = Cell(std::min(s.ax, s.bx) - reach), c1 = Cell(std::max(s.ax, s.bx) + reach);
            const int r0 = Cell(std::min(s.az, s.bz) - reach), r1 = Cell(std::max(s.az, s.bz) + reach);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) cells[static_cast<size_t>(r) * Side + c].push_back(i);
        }
    }

    float Beyond(float x, float z) const {
        float beyond = Reach;
        for (size_t i : cells[static_cast<size_t>(Cell(z)) * Side + Cell(x)])
            beyond = std::min(beyond, BeyondStretch(stretches[i], x, z));
        return beyond;
    }

private:
    static constexpr float CellSize = 64.0f, Half = 3072.0f;
    static constexpr int Side = static_cast<int>(2 * Half / CellSize);

    static int Cell(float coordinate) { return std::clamp(static_cast<int>(floorf((coordinate + Half) / CellSize)), 0, Side - 1); }

    std::vector<Stretch> stretches;
    std::vector<std::vector<size_t>> cells;
};

// --- Sites ------------------------------------------------------------------------------------------

uint32_t VisualIndex(const char* name) {
    const std::vector<std::string>& names = Props::TableModels();
    const auto found = std::find(names.begin(), names.end(), name);
    KESTRUNE_ASSERT(found != names.end(), "list the model in Props::TableModels");
    return static_cast<uint32_t>(found - names.begin()) + 1;
}

// Where an object may stand at all: inside the grid, off both axes.
bool InBounds(float x, float z, float reach) {
    const float ax = fabsf(x), az = fabsf(z);
    return ax >= AxisMargin + reach && az >= AxisMargin + reach && ax <= GridLimit - reach && az <= GridLimit - reach;
}

// The lowest ground under a square of half side reach about (x, z), so no edge floats.
float LowestGround(float x, float z, float reach) {
    float lowest = Ground::Height(x, z);
    for (int k = 0; k < 4; ++k) {
        const float dx = (k & 1) ? reach : -reach, dz = (k & 2) ? reach : -reach;
        lowest = std::min(lowest, Ground::Height(x + dx, z + dz));
    }
    return lowest;
}

// How much the ground under that square rises and falls.
float Unevenness(float x, float z, float reach) {
    float lowest = std::numeric_limits<float>::max(), highest = -lowest;
    for (int k = 0; k < 9; ++k) {
        const float h = Ground::Height(x + static_cast<float>(k % 3 - 1) * reach, z + static_cast<float>(k / 3 - 1) * reach);
        lowest = std::min(lowest, h), highest = std::max(highest, h);
    }
    return highest - lowest;
}

float HeadingTowards(float dx, float dz) { return atan2f(-dz, dx) * Degrees; }

// A place no tree may take.
struct KeepOut {
    float x, z, radius;
};

// Points every `every` units along the run's centre line, with the unit normal to its left there.
struct Station {
    float x, z, nx, nz;
};
std::vector<Station> Stations(const RunsFile::Run& run, float every, float first) {
    std::vector<Station> stations;
    float next = first, travelled = 0;
    for (size_t k = 0; k + 1 < run.centre.size(); ++k) {
        const float ax = static_cast<float>(run.centre[k].x), az = static_cast<float>(run.centre[k].z);
        const float dx = static_cast<float>(run.centre[k + 1].x) - ax, dz = static_cast<float>(run.centre[k + 1].z) - az;
        const float length = hypotf(dx, dz);
        if (length <= 0) continue;
        while (next <= travelled + length) {
            const float f = (next - travelled) / length;
            stations.push_back({ax + f * dx, az + f * dz, -dz / length, dx / length});
            next += every;
        }
        travelled += length;
    }
    return stations;
}

// The hut and a mesh fir behind it, beside the first easy run.
void PlaceHut(const std::vector<RunsFile::Run>& runs, const std::vector<Terrain::CoverageCells>& coverage,
              const CorridorIndex& corridors, Objects* objects, std::vector<KeepOut>* keepOuts) {
    const auto easy = std::find_if(runs.begin(), runs.end(),
                                   [](const RunsFile::Run& r) { return r.difficulty == RunsFile::Difficulty::Easy; });
    if (easy == runs.end()) return;
    const std::vector<Station> stations = Stations(*easy, 16.0f, 0.0f);
    float best = std::numeric_limits<float>::max();
    Station site{}, facing{};
    for (size_t k = stations.size() / 4; k < stations.size() * 3 / 4; ++k) {
        for (float side : {-1.0f, 1.0f}) {
            const Station& s = stations[k];
            const float offset = static_cast<float>(easy->width) * 0.5f + HutOffset;
            const float x = s.x + side * s.nx * offset, z = s.z + side * s.nz * offset;
            if (!InBounds(x, z, HutSiteReach) || corridors.Beyond(x, z) < HutClearance) continue;
            if (BrenvaleCoverage::CoveredSurface(coverage, x, z) != BrenvaleCoverage::Forest) continue;
            const float uneven = Unevenness(x, z, HutFootprint);
            if (uneven < best) best = uneven, site = {x, z, side * s.nx, side * s.nz}, facing = s;
        }
    }
    if (best == std::numeric_limits<float>::max()) return;
    // Its door (+x) towards the run; the fir stands behind it.
    const float heading = HeadingTowards(facing.x - site.x, facing.z - site.z);
    const vec3 hut = {site.x, LowestGround(site.x, site.z, HutFootprint), site.z};
    objects->statics.push_back({hut, VisualIndex("hut.qvm"), HutSolid, heading});
    keepOuts->push_back({site.x, site.z, HutKeepOut});
    // Only one: a mesh fir draws its mesh whenever it stands less than the level's distance ahead
    // of the camera, in view or beside it.
    const float away = 12, across = -7;
    const float x = site.x + site.nx * away - site.nz * across, z = site.z + site.nz * away + site.nx * across;
    objects->trees.push_back({{x, LowestGround(x, z, 1.0f), z}, VisualIndex("fir.lod"), LargeTrunk, 0});
    keepOuts->push_back({x, z, MeshFirKeepOut});
}

struct Rock {
    const char* model;
    Solid solid;
    float reach;  // half its longest side on the ground
};
const Rock Rocks[] = {{"boulder.qvm", BoulderSolid, 1.3f}, {"slab.qvm", SlabSolid, 2.8f}, {"crag.qvm", CragSolid, 1.7f}};

// One rock per RockEvery along each run, on a side and at a distance its hashes choose, where the
// ground is neither water nor another corridor.
void PlaceRocks(const std::vector<RunsFile::Run>& runs, const std::vector<Terrain::CoverageCells>& coverage,
                const CorridorIndex& corridors, Objects* objects, std::vector<KeepOut>* keepOuts) {
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<Station> stations = Stations(runs[r], RockEvery, RockEvery * 0.5f);
        for (size_t k = 0; k < stations.size(); ++k) {
            auto hash = [&](int draw) { return PropNoise::Hash(static_cast<int>(r), static_cast<int>(k), draw, RockSeed); };
            const Station& s = stations[k];
            const Rock& rock = Rocks[static_cast<size_t>(hash(0) * 3) % 3];
            const float side = hash(1) < 0.5f ? -1.0f : 1.0f;
            const float offset =
                static_cast<float>(runs[r].width) * 0.5f + RockNearest + rock.reach + hash(2) * (RockFarthest - RockNearest);
            const float x = s.x + side * s.nx * offset, z = s.z + side * s.nz * offset;
            if (!InBounds(x, z, rock.reach) || corridors.Beyond(x, z) < RockNearest + rock.reach) continue;
            if (BrenvaleCoverage::CoveredSurface(coverage, x, z) == BrenvaleCoverage::Water) continue;
            const vec3 location = {x, LowestGround(x, z, rock.reach * 0.7f), z};
            objects->statics.push_back({location, VisualIndex(rock.model), rock.solid, hash(3) * 360.0f});
            keepOuts->push_back({x, z, rock.reach + RockKeepOut});
        }
    }
}

// --- Trees ------------------------------------------------------------------------------------------

struct Kind {
    const char* model;
    Solid trunk;
    float foot;  // about a quarter of its image's width: the tree stands on the lowest ground that near
};
const Kind FirLarge = {"fir_large.psd", LargeTrunk, 2.0f}, FirMedium = {"fir_medium.psd", MediumTrunk, 1.3f},
           FirSmall = {"fir_small.psd", SmallTrunk, 0.7f}, PineLarge = {"pine_large.psd", LargeTrunk, 1.9f},
           PineSmall = {"pine_small.psd", SmallTrunk, 0.9f};

// Pines in patches, firs elsewhere; near the tree line and above it only small ones.
const Kind& ChooseKind(float x, float z, float belowTreeLine, float draw) {
    const bool pine = PropNoise::Value(x / SpeciesWavelength, z / SpeciesWavelength, SpeciesSeed) > PineAbove;
    if (belowTreeLine < HighForest) return pine ? PineSmall : FirSmall;
    if (pine) return draw < 0.6f ? PineLarge : PineSmall;
    return draw < 0.45f ? FirLarge : draw < 0.8f ? FirMedium : FirSmall;
}

// The chance a candidate grows: thick along the corridors' edges, in thickets and clearings in
// the forest, thinning out above the tree line along the runs; 0 elsewhere.
float Chance(float x, float z, float beyond, BrenvaleCoverage::Surface surface, float belowTreeLine) {
    const bool band = beyond < BandWidth;
    const float across = (beyond - CorridorClearance) / (BandWidth - CorridorClearance);
    const float bandChance = BandChanceAtEdge + (BandChanceAtEnd - BandChanceAtEdge) * across;
    if (surface == BrenvaleCoverage::Forest) {
        if (band) return bandChance;
        const float density = PropNoise::Fractal(x / DensityWavelength, z / DensityWavelength, 3, 0.5f, DensitySeed);
        return ForestChanceLeast + ForestChanceRange * PropNoise::Clamp01(0.5f + 0.8f * density);
    }
    if (surface == BrenvaleCoverage::Powder && band && belowTreeLine > -BandAboveTreeLine)
        return bandChance * 0.5f * (1.0f + std::min(belowTreeLine, 0.0f) / BandAboveTreeLine);
    return 0.0f;
}

bool KeptOut(const std::vector<KeepOut>& keepOuts, float x, float z) {
    return std::any_of(keepOuts.begin(), keepOuts.end(), [x, z](const KeepOut& k) { return hypotf(x - k.x, z - k.z) < k.radius; });
}

void PlaceTrees(const std::vector<Terrain::CoverageCells>& coverage, const CorridorIndex& corridors,
                const std::vector<KeepOut>& keepOuts, Objects* objects) {
    const int candidates = static_cast<int>(2 * GridLimit / TreeSpacing);
    for (int j = 0; j < candidates; ++j) {
        for (int i = 0; i < candidates; ++i) {
            auto hash = [i, j](int draw) { return PropNoise::Hash(i, j, draw, ScatterSeed); };
            const float x = -GridLimit + (static_cast<float>(i) + 0.5f + (hash(0) - 0.5f) * Jitter) * TreeSpacing;
            const float z = -GridLimit + (static_cast<float>(j) + 0.5f + (hash(1) - 0.5f) * Jitter) * TreeSpacing;
            if (!InBounds(x, z, 0)) continue;
            const float beyond = corridors.Beyond(x, z);
            if (beyond < CorridorClearance) continue;
            const BrenvaleCoverage::Surface surface = BrenvaleCoverage::CoveredSurface(coverage, x, z);
            if (surface != BrenvaleCoverage::Forest && surface != BrenvaleCoverage::Powder) continue;
            const float belowTreeLine = BrenvaleCoverage::TreeLine(x, z) - Ground::Height(x, z);
            if (hash(2) >= Chance(x, z, beyond, surface, belowTreeLine) || KeptOut(keepOuts, x, z)) continue;
            const Kind& kind = ChooseKind(x, z, belowTreeLine, hash(3));
            objects->trees.push_back({{x, LowestGround(x, z, kind.foot), z}, VisualIndex(kind.model), kind.trunk, 0});
        }
    }
}

}  // namespace

Objects Place(const std::vector<RunsFile::Run>& runs, const std::vector<Terrain::CoverageCells>& coverage) {
    const CorridorIndex corridors(Stretches(runs));
    Objects objects;
    std::vector<KeepOut> keepOuts;
    PlaceHut(runs, coverage, corridors, &objects, &keepOuts);
    PlaceRocks(runs, coverage, corridors, &objects, &keepOuts);
    PlaceTrees(coverage, corridors, keepOuts, &objects);
    return objects;
}

float BeyondCorridors(const std::vector<RunsFile::Run>& runs, float x, float z) {
    float beyond = std::numeric_limits<float>::max();
    for (const Stretch& s : Stretches(runs)) beyond = std::min(beyond, BeyondStretch(s, x, z));
    return beyond;
}

bool WriteSolids(FILE* file) {
    return Model::WriteSModelCount(file, SolidCount - 1) && SCylinder::Write(file, 0.8f, 12.0f) &&
           SCylinder::Write(file, 0.5f, 8.0f) && SCylinder::Write(file, 0.3f, 4.0f) && SCylinder::Write(file, 1.1f, 3.0f) &&
           SBox::Write(file, {5.2f, 2.6f, 3.4f}) && SBox::Write(file, {3.0f, 8.4f, 2.6f}) && SBox::Write(file, {5.8f, 9.0f, 4.6f});
}

bool WriteObjects(FILE* file, const Objects& objects, uint32_t moreRecords) {
    const uint32_t count = static_cast<uint32_t>(objects.trees.size() + objects.statics.size()) + moreRecords;
    if (!Model::WriteObjectCount(file, count)) return false;
    for (const Record& tree : objects.trees)
        if (!Tree::Write(file, tree.location, tree.visual, tree.solid)) return false;
    for (const Record& object : objects.statics)
        if (!OrientedStatic::Write(file, object.location, object.visual, object.solid, object.heading)) return false;
    return true;
}

}  // namespace BrenvaleObjects
