#include "tools/lib/BrenvaleShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace BrenvaleShape {
namespace {

using RunsFile::Difficulty;
using RunsFile::Point;
using RunsFile::Run;

constexpr float Pi = 3.14159265f;

// --- The grid -------------------------------------------------------------------------------------

constexpr int GridStep = 4;
constexpr int GridHalf = 5120;  // the island's coast lies inside
constexpr int GridSide = 2 * GridHalf / GridStep + 1;

std::vector<float> grid;
std::vector<Run> runs;

float& At(int i, int j) { return grid[static_cast<size_t>(j) * GridSide + i]; }
float GridX(int i) { return static_cast<float>(i * GridStep - GridHalf); }

float Interpolated(float x, float z) {
    if (grid.empty()) return 0.0f;
    const float gx = (x + GridHalf) / GridStep, gz = (z + GridHalf) / GridStep;
    if (!(gx >= 0.0f && gz >= 0.0f && gx < GridSide - 1 && gz < GridSide - 1)) return 0.0f;
    const int i = static_cast<int>(gx), j = static_cast<int>(gz);
    const float u = gx - static_cast<float>(i), v = gz - static_cast<float>(j);
    return (At(i, j) * (1 - u) + At(i + 1, j) * u) * (1 - v) + (At(i, j + 1) * (1 - u) + At(i + 1, j + 1) * u) * v;
}

// --- Small tools ------------------------------------------------------------------------------------

float Smoothstep(float edge0, float edge1, float value) {
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A smooth curve through (x, value) knots with rising x, flat beyond the ends.
struct Knot {
    float x, value;
};

template <size_t N>
float Curve(const Knot (&knots)[N], float x) {
    if (x <= knots[0].x) return knots[0].value;
    if (x >= knots[N - 1].x) return knots[N - 1].value;
    size_t i = 0;
    while (x > knots[i + 1].x) ++i;
    auto slope = [&](size_t k) {
        if (k == 0 || k == N - 1) return 0.0f;
        return (knots[k + 1].value - knots[k - 1].value) / (knots[k + 1].x - knots[k - 1].x);
    };
    const float width = knots[i + 1].x - knots[i].x, t = (x - knots[i].x) / width;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * knots[i].value + (t3 - 2 * t2 + t) * width * slope(i) +
           (-2 * t3 + 3 * t2) * knots[i + 1].value + (t3 - t2) * width * slope(i + 1);
}

// Gradient noise, about -1..1, with the given wavelength (stretched in z), from a hash of the
// lattice and a seed.
float Slope(int ix, int iz, uint32_t seed, float dx, float dz) {
    static const float Directions[16][2] = {
        {1.0f, 0.0f},   {0.924f, 0.383f},   {0.707f, 0.707f},   {0.383f, 0.924f},   {0.0f, 1.0f},  {-0.383f, 0.924f},
        {-0.707f, 0.707f}, {-0.924f, 0.383f}, {-1.0f, 0.0f},    {-0.924f, -0.383f}, {-0.707f, -0.707f},
        {-0.383f, -0.924f}, {0.0f, -1.0f},  {0.383f, -0.924f},  {0.707f, -0.707f},  {0.924f, -0.383f}};
    uint32_t h = static_cast<uint32_t>(ix) * 0x8DA6B343u ^ static_cast<uint32_t>(iz) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    const float* d = Directions[h & 15];
    return d[0] * dx + d[1] * dz;
}

float Noise(float x, float z, float wavelength, uint32_t seed, float stretch = 1.0f) {
    const float gx = x / wavelength, gz = z / (wavelength * stretch);
    const float fx = floorf(gx), fz = floorf(gz);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    const float dx = gx - fx, dz = gz - fz;
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const float u = fade(dx), v = fade(dz);
    const float n = Lerp(Lerp(Slope(ix, iz, seed, dx, dz), Slope(ix + 1, iz, seed, dx - 1, dz), u),
                         Lerp(Slope(ix, iz + 1, seed, dx, dz - 1), Slope(ix + 1, iz + 1, seed, dx - 1, dz - 1), u), v);
    return 1.4f * n;
}

// --- The landscape ----------------------------------------------------------------------------------

// The summit ridge: where it runs and how high its crest is.
const Knot RidgeZ[] = {{-4000, -1100}, {-2900, -1350}, {-2000, -1600}, {-1100, -1800}, {-300, -1950},
                       {500, -1900},   {1300, -1800},  {2100, -1650},  {2900, -1400},  {4000, -1100}};
const Knot Crest[] = {{-4000, 700}, {-2900, 1150}, {-2100, 1350}, {-1200, 1600}, {-300, 1950},
                      {400, 1680},  {1000, 1450},  {1800, 1200},  {2600, 1050},  {4000, 700}};
// The valley below the south face: its line and its floor, falling eastwards into the basin.
const Knot ValleyZ[] = {{-4000, 600}, {-2900, 480}, {-1500, 260}, {-300, 60},   {800, 300},
                        {1700, 700},  {2300, 1100}, {2900, 1300}, {4000, 1400}};
const Knot Floor[] = {{-4000, 1200}, {-3300, 1100}, {-2900, 1000}, {-1500, 800}, {-300, 630}, {800, 470},
                      {1700, 340},   {2300, 250},   {2900, 300},   {3500, 420},  {4000, 500}};
// The hills beyond the valley.
const Knot HillZ[] = {{-4000, 2200}, {-2000, 1900}, {-300, 1700}, {1000, 2000}, {2300, 2700}, {4000, 2900}};
const Knot HillTop[] = {{-4000, 1500}, {-2000, 1250}, {-300, 1050}, {1000, 850}, {2300, 650}, {4000, 700}};

constexpr float NorthFaceDepth = 2800.0f;
constexpr float SouthCoastDepth = 2000.0f;
constexpr float FaceConcavity = 1.35f;  // the south face is steepest at the top

// A cliff band across the south face: above it the ground stands higher, below lower.
struct CliffBand {
    float west, east;     // x range, faded in and out over 150 units
    float zWest, zEast;   // its line
    float height, width;
};
const CliffBand Cliffs[] = {
    {-1750, -850, -1150, -1050, 90, 30},
    {100, 420, -1350, -1300, 70, 25},
    {1100, 1500, -1000, -850, 80, 30},
};

// Spurs and gullies running down a face: sharp-crested, longer than wide.
float Spurs(float x, float z) {
    const float warped = x + 160.0f * Noise(x, z, 700.0f, 10);
    const float n = 1.0f - fabsf(Noise(warped, z, 650.0f, 11, 2.5f));
    const float fine = 1.0f - fabsf(Noise(warped, z, 240.0f, 12, 2.0f));
    return n * n + 0.3f * fine * fine - 0.65f;
}

float CrossSection(float x, float z) {
    const float zr = Curve(RidgeZ, x) + 70.0f * Noise(x, 0.0f, 520.0f, 14);
    const float crest = Curve(Crest, x) + 60.0f * Noise(x, 0.0f, 330.0f, 9);
    const float zv = Curve(ValleyZ, x), floor = Curve(Floor, x);
    const float zh = Curve(HillZ, x), hill = Curve(HillTop, x);
    if (z < zr) {
        const float u = std::min(1.0f, (zr - z) / NorthFaceDepth);
        return crest * powf(1.0f - u, 1.6f) + 90.0f * sinf(Pi * u) * Spurs(x, z);
    }
    if (z < zv) {
        const float t = (z - zr) / (zv - zr);
        return floor + (crest - floor) * powf(1.0f - t, FaceConcavity) + 70.0f * powf(sinf(Pi * t), 0.8f) * Spurs(x, z);
    }
    const float spurs = 35.0f * Smoothstep(zv, zh, z) * Spurs(x, -z);
    if (z < zh) return floor + (hill - floor) * Smoothstep(zv, zh, z) + spurs;
    return hill * (1.0f - Smoothstep(zh, zh + SouthCoastDepth, z)) + spurs;
}

float CliffOffset(float x, float z) {
    float offset = 0.0f;
    for (const CliffBand& band : Cliffs) {
        if (x <= band.west || x >= band.east) continue;
        const float zc = Lerp(band.zWest, band.zEast, (x - band.west) / (band.east - band.west)) + 40.0f * Noise(x, 0.0f, 180.0f, 13);
        const float fade = Smoothstep(band.west, band.west + 150, x) * (1.0f - Smoothstep(band.east - 150, band.east, x));
        const float reach = 1.0f - Smoothstep(150, 450, fabsf(z - zc));
        offset += band.height * (0.5f - Smoothstep(-band.width, band.width, z - zc)) * reach * fade;
    }
    return offset;
}

float Roughness(float x, float z) {
    return 28.0f * Noise(x, z, 900, 1) + 11.0f * Noise(x, z, 330, 2) + 4.5f * Noise(x, z, 120, 3) +
           1.6f * Noise(x, z, 40, 4);
}

// The coast: a rounded square beyond the ride area's corners, frayed by noise.
float IslandMask(float x, float z) {
    const float x2 = x * x, z2 = z * z;
    const float reach = sqrtf(sqrtf(x2 * x2 + z2 * z2)) + 180.0f * Noise(x, z, 900, 7) + 60.0f * Noise(x, z, 260, 8);
    return 1.0f - Smoothstep(3750, 4850, reach);
}

float Landscape(float x, float z) {
    float h = CrossSection(x, z) + CliffOffset(x, z);
    // The valley floor is smoother than the slopes.
    const float roughWeight = std::clamp((h - Curve(Floor, x)) / 250.0f + 0.35f, 0.35f, 1.0f);
    h += roughWeight * Roughness(x, z);
    return std::max(0.0f, h * IslandMask(x, z));
}

// --- The runs ---------------------------------------------------------------------------------------

// A run as designed: a smooth centre line through these points, and rock walls along part of it.
struct RunDesign {
    const char* name;
    Difficulty difficulty;
    int width;
    std::vector<Point> through;
    float wallDepth;            // a trench with rock walls beside the corridor; 0 for none
    float wallFrom, wallTo;     // along the centre line
    std::vector<float> kickerLips;  // along the centre line: the park's jumps
    // What its start tells the player: par seconds, about 10 % above the harness's autopilot's
    // ride from the start to the finish row (tests/world/BrenvaleRuns_test.cpp), and a description.
    int par;
    const char* description;
    // A groove: the corridor's sides raised into banks, this high at its edges above its middle,
    // in a parabola across it that steers a drifting boarder back to the middle, and an even fall
    // from its start to its lowest point; 0 for an ordinary run.
    float bank = 0.0f;
    // The steepest its corridor falls, per unit along; 0 to follow the land however steep. Where
    // the land is steeper the corridor is cut down into it from below, so the fall stays even.
    float steepestFall = 0.0f;
};

// A park's kicker across the middle of the corridor, shaped along the centre line: a ramp curving
// up to a lip that throws the rider up at about 20° (the run falling about 11° beneath), a
// knuckle, a landing about 34° steep dug below the run where a rider who left the lip at 9 to 13
// units a second comes down after one to two and a half seconds in the air, a curve out of it and
// a long run-out climbing gently back to the run. Its slope above the run's, by distance from the
// lip, between these knots:
struct KickerKnot {
    float along, slope;
};
constexpr KickerKnot KickerSlopes[] = {{-16, 0},  {-6, 0.6f},   {0, 0.6f},  {2, 0.6f},
                                       {6, -0.5f}, {28, -0.5f},  {48, 0},    {53, 0.1f}};
constexpr float KickerRunOutSlope = 0.1f;  // of the run-out's climb back to the run
constexpr float KickerHalfWidth = 20.0f;
constexpr float KickerEdge = 10.0f;  // its sides blend into the run over this width
constexpr float KickerStep = 0.25f;  // of the profile's table

// The kicker's height above the run every KickerStep from the ramp's foot to where it is back
// on the run.
std::vector<float> KickerProfile() {
    constexpr size_t Knots = sizeof KickerSlopes / sizeof KickerSlopes[0];
    auto slope = [](float along) {
        for (size_t k = 0; k + 1 < Knots; ++k)
            if (along <= KickerSlopes[k + 1].along)
                return Lerp(KickerSlopes[k].slope, KickerSlopes[k + 1].slope,
                            (along - KickerSlopes[k].along) / (KickerSlopes[k + 1].along - KickerSlopes[k].along));
        return KickerRunOutSlope;
    };
    std::vector<float> heights = {0.0f};
    float along = KickerSlopes[0].along;
    while (along < KickerSlopes[Knots - 1].along || heights.back() < 0.0f) {
        heights.push_back(heights.back() + slope(along + KickerStep * 0.5f) * KickerStep);
        along += KickerStep;
    }
    heights.back() = 0.0f;
    return heights;
}

constexpr float CarveMargin = 50.0f;      // the corridor blends into the land over this width
constexpr float WallWidth = 35.0f;
constexpr float ProfileStep = 4.0f;
constexpr int ProfileSmoothing = 25;      // samples on each side
constexpr float ProfileFall = 0.02f;      // the least the corridor falls (and rises) per sample
constexpr float PointSpacing = 25.0f;     // of the centre line in the runs file

const char PracticeSlope[] = "Practice Slope";
const char ValleyTrail[] = "Valley Trail";
constexpr int PracticeWidth = 36;  // a row of three finish lines spans it
constexpr float PracticeBank = 9.0f;
constexpr float GrooveFall = 0.34f;  // per unit along: about 19 degrees
constexpr float GrooveRise = 0.1f;   // per sample: its run-out's least rise
constexpr float GrooveBankFade = 40.0f;  // along the line before its join
constexpr float CouloirFall = 0.77f;     // per unit along: about 37.6 degrees, steep but rideable

std::vector<RunDesign> Designs() {
    const int valleyStart = -2850, valleyEnd = 2850;
    std::vector<Point> valley;
    for (int x = valleyStart; x <= valleyEnd; x += 150) valley.push_back({x, static_cast<int>(Curve(ValleyZ, x))});
    return {
        // Where a new player starts: a short straight groove down the lower face into the valley,
        // which a boarder left to itself rides to its finish.
        {PracticeSlope, Difficulty::Intermediate, PracticeWidth, {{-700, -210}, {-700, 465}}, 0, 0, 0, {}, 24,
         "A short guided groove down to the valley: just let the board run", PracticeBank},
        {ValleyTrail, Difficulty::Easy, 80, valley, 0, 0, 0, {}, 534, "A long easy cruise along the valley floor"},
        {"West Shoulder", Difficulty::Intermediate, 80,
         {{-2150, -1540}, {-2100, -1100}, {-2000, -600}, {-1900, -150}, {-1800, 310}, {-1780, 720}}, 0, 0, 0,
         {900, 1150}, 211, "Wide turns down the western shoulder"},
        {"East Bowl", Difficulty::Intermediate, 90,
         {{1800, -1670}, {1900, -1200}, {2050, -600}, {2200, 0}, {2300, 600}, {2350, 1110}, {2400, 1500}}, 0, 0, 0, {}, 310,
         "Open snow through the eastern bowl"},
        {"Black Face", Difficulty::Advanced, 70,
         {{700, -1840}, {720, -1400}, {760, -900}, {800, -300}, {830, 330}, {840, 760}}, 0, 0, 0, {}, 302,
         "Straight down the steep face beside the chair lift"},
        {"Brenvale Couloir", Difficulty::Expert, 50,
         {{-300, -1905}, {-295, -1600}, {-285, -1200}, {-290, -700}, {-300, -250}, {-300, 60}, {-300, 480}}, 45, 150, 1300, {}, 161,
         "A narrow gully between rock walls", 0.0f, CouloirFall},
    };
}

// Catmull-Rom through the design's points, every PointSpacing units, rounded to whole units.
std::vector<Point> CentreLine(const std::vector<Point>& through) {
    std::vector<Point> line;
    for (size_t i = 0; i + 1 < through.size(); ++i) {
        const Point& p0 = through[i == 0 ? 0 : i - 1];
        const Point& p1 = through[i];
        const Point& p2 = through[i + 1];
        const Point& p3 = through[std::min(i + 2, through.size() - 1)];
        const float length = hypotf(static_cast<float>(p2.x - p1.x), static_cast<float>(p2.z - p1.z));
        const int steps = std::max(1, static_cast<int>(length / PointSpacing));
        for (int k = 0; k < steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps), t2 = t * t, t3 = t2 * t;
            auto spline = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
            };
            const float x = spline(p0.x, p1.x, p2.x, p3.x), z = spline(p0.z, p1.z, p2.z, p3.z);
            line.push_back({static_cast<int>(nearbyintf(x)), static_cast<int>(nearbyintf(z))});
        }
    }
    line.push_back(through.back());
    return line;
}

// Where each grid point near a corridor lies: distance from the centre line and distance along it.
struct Nearness {
    int i0, j0, columns, rows;
    std::vector<float> distance, along;
    float Distance(int i, int j) const { return distance[static_cast<size_t>(j - j0) * columns + (i - i0)]; }
    float Along(int i, int j) const { return along[static_cast<size_t>(j - j0) * columns + (i - i0)]; }
};

Nearness Near(const std::vector<Point>& line, float reach) {
    int xLow = line[0].x, xHigh = line[0].x, zLow = line[0].z, zHigh = line[0].z;
    for (const Point& p : line) xLow = std::min(xLow, p.x), xHigh = std::max(xHigh, p.x), zLow = std::min(zLow, p.z), zHigh = std::max(zHigh, p.z);
    const int margin = static_cast<int>(reach) + GridStep;
    Nearness n;
    n.i0 = (xLow - margin + GridHalf) / GridStep;
    n.j0 = (zLow - margin + GridHalf) / GridStep;
    n.columns = (xHigh + margin + GridHalf) / GridStep - n.i0 + 1;
    n.rows = (zHigh + margin + GridHalf) / GridStep - n.j0 + 1;
    n.distance.assign(static_cast<size_t>(n.columns) * n.rows, 1e9f);
    n.along.assign(n.distance.size(), 0.0f);
    float start = 0.0f;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const float ax = static_cast<float>(line[k].x), az = static_cast<float>(line[k].z);
        const float dx = static_cast<float>(line[k + 1].x) - ax, dz = static_cast<float>(line[k + 1].z) - az;
        const float length = hypotf(dx, dz);
        const int iLow = (std::min(line[k].x, line[k + 1].x) - margin + GridHalf) / GridStep;
        const int iHigh = (std::max(line[k].x, line[k + 1].x) + margin + GridHalf) / GridStep;
        const int jLow = (std::min(line[k].z, line[k + 1].z) - margin + GridHalf) / GridStep;
        const int jHigh = (std::max(line[k].z, line[k + 1].z) + margin + GridHalf) / GridStep;
        for (int j = jLow; j <= jHigh; ++j) {
            for (int i = iLow; i <= iHigh; ++i) {
                const float px = GridX(i) - ax, pz = GridX(j) - az;
                const float f = length > 0 ? std::clamp((px * dx + pz * dz) / (length * length), 0.0f, 1.0f) : 0.0f;
                const float d = hypotf(px - f * dx, pz - f * dz);
                const size_t cell = static_cast<size_t>(j - n.j0) * n.columns + (i - n.i0);
                if (d < n.distance[cell]) {
                    n.distance[cell] = d;
                    n.along[cell] = start + f * length;
                }
            }
        }
        start += length;
    }
    return n;
}

float LineLength(const std::vector<Point>& line) {
    float length = 0.0f;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        length += hypotf(static_cast<float>(line[k + 1].x - line[k].x), static_cast<float>(line[k + 1].z - line[k].z));
    }
    return length;
}

// The point at distance along the line.
void PointAlong(const std::vector<Point>& line, float along, float* x, float* z) {
    *x = line.empty() ? 0.0f : static_cast<float>(line.front().x);
    *z = line.empty() ? 0.0f : static_cast<float>(line.front().z);
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const float dx = static_cast<float>(line[k + 1].x - line[k].x), dz = static_cast<float>(line[k + 1].z - line[k].z);
        const float length = hypotf(dx, dz);
        if (along <= length || k + 2 == line.size()) {
            const float f = length > 0 ? std::clamp(along / length, 0.0f, 1.0f) : 0.0f;
            *x = static_cast<float>(line[k].x) + f * dx;
            *z = static_cast<float>(line[k].z) + f * dz;
            return;
        }
        along -= length;
    }
}

// The corridor's height along its line: the land smoothed, falling to its lowest point and
// rising after it, on the way down no steeper than steepestFall (above 0) per unit along. A groove
// falls at GrooveFall to its join, its lowest point, and rises at least GrooveRise after it.
struct Join {
    float along = -1.0f;  // on the groove's line; below 0 for an ordinary run
    float height = 0.0f;
};
std::vector<float> Profile(const std::vector<Point>& line, const Join& join, float steepestFall = 0.0f) {
    const int count = static_cast<int>(LineLength(line) / ProfileStep) + 1;
    std::vector<float> land(count);
    for (int k = 0; k < count; ++k) {
        float x, z;
        PointAlong(line, static_cast<float>(k) * ProfileStep, &x, &z);
        land[k] = Interpolated(x, z);
    }
    std::vector<float> profile(count);
    for (int k = 0; k < count; ++k) {
        const int from = std::max(0, k - ProfileSmoothing), to = std::min(count - 1, k + ProfileSmoothing);
        float sum = 0.0f;
        for (int m = from; m <= to; ++m) sum += land[m];
        profile[k] = sum / static_cast<float>(to - from + 1);
    }
    int lowest = static_cast<int>(std::min_element(profile.begin(), profile.end()) - profile.begin());
    if (join.along >= 0.0f) {
        lowest = std::clamp(static_cast<int>(join.along / ProfileStep), 1, count - 1);
        for (int k = 0; k <= lowest; ++k) profile[k] = join.height + GrooveFall * ProfileStep * static_cast<float>(lowest - k);
        for (int k = lowest + 1; k < count; ++k) profile[k] = std::max(profile[k], profile[k - 1] + GrooveRise);
    }
    if (steepestFall > 0.0f) {
        for (int k = lowest; k-- > 0;) profile[k] = std::min(profile[k], profile[k + 1] + steepestFall * ProfileStep);
    }
    for (int k = 1; k <= lowest; ++k) profile[k] = std::min(profile[k], profile[k - 1] - ProfileFall);
    for (int k = lowest + 1; k < count; ++k) profile[k] = std::max(profile[k], profile[k - 1] + ProfileFall);
    return profile;
}

float ProfileAt(const std::vector<float>& profile, float along) {
    const float position = std::clamp(along / ProfileStep, 0.0f, static_cast<float>(profile.size() - 1));
    const size_t k = std::min(static_cast<size_t>(position), profile.size() - 2);
    return Lerp(profile[k], profile[k + 1], position - static_cast<float>(k));
}

void CutWalls(const RunDesign& design, const Nearness& near) {
    const float inner = static_cast<float>(design.width) * 0.5f + CarveMargin;
    for (int j = near.j0; j < near.j0 + near.rows; ++j) {
        for (int i = near.i0; i < near.i0 + near.columns; ++i) {
            const float s = near.Along(i, j);
            const float along = Smoothstep(design.wallFrom - 150, design.wallFrom, s) * (1.0f - Smoothstep(design.wallTo, design.wallTo + 150, s));
            At(i, j) -= design.wallDepth * along * (1.0f - Smoothstep(inner, inner + WallWidth, near.Distance(i, j)));
        }
    }
}

// A groove's banks at along its line: fading out as it comes to its join, none beyond.
float Bank(const RunDesign& design, const Join& join, float along) {
    if (join.along < 0.0f) return design.bank;
    return design.bank * (1.0f - Smoothstep(join.along - GrooveBankFade, join.along, along));
}

void Carve(const RunDesign& design, const std::vector<Point>& line, const Join& join = {}) {
    const float half = static_cast<float>(design.width) * 0.5f;
    const Nearness near = Near(line, half + CarveMargin + WallWidth);
    if (design.wallDepth > 0) CutWalls(design, near);
    const std::vector<float> profile = Profile(line, join, design.steepestFall);
    for (int j = near.j0; j < near.j0 + near.rows; ++j) {
        for (int i = near.i0; i < near.i0 + near.columns; ++i) {
            const float distance = near.Distance(i, j);
            const float weight = 1.0f - Smoothstep(half, half + CarveMargin, distance);
            const float across = std::min(distance / half, 1.0f);
            const float surface = ProfileAt(profile, near.Along(i, j)) + Bank(design, join, near.Along(i, j)) * across * across;
            if (weight > 0) At(i, j) = Lerp(At(i, j), surface, weight);
        }
    }
}

// Shapes the design's kickers into its carved corridor; the spans they take along the line.
std::vector<RunsFile::Span> ShapeKickers(const RunDesign& design, const std::vector<Point>& line) {
    std::vector<RunsFile::Span> spans;
    if (design.kickerLips.empty()) return spans;
    const std::vector<float> profile = KickerProfile();
    const float foot = KickerSlopes[0].along;
    const float length = static_cast<float>(profile.size() - 1) * KickerStep;
    auto above = [&](float s) {  // the kicker's height above the run at s from its lip
        const float at = (s - foot) / KickerStep;
        if (!(at > 0.0f && at < static_cast<float>(profile.size() - 1))) return 0.0f;
        const size_t k = static_cast<size_t>(at);
        return Lerp(profile[k], profile[k + 1], at - static_cast<float>(k));
    };
    const Nearness near = Near(line, KickerHalfWidth + GridStep);
    for (int j = near.j0; j < near.j0 + near.rows; ++j) {
        for (int i = near.i0; i < near.i0 + near.columns; ++i) {
            const float side = 1.0f - Smoothstep(KickerHalfWidth - KickerEdge, KickerHalfWidth, near.Distance(i, j));
            if (side <= 0.0f) continue;
            for (float lip : design.kickerLips) At(i, j) += side * above(near.Along(i, j) - lip);
        }
    }
    for (float lip : design.kickerLips)
        spans.push_back({static_cast<int>(lip + foot) - GridStep, static_cast<int>(lip + foot + length) + GridStep});
    return spans;
}

// How far along the line it comes nearest to the other line's points.
float AlongNearest(const std::vector<Point>& line, const std::vector<Point>& other) {
    float best = 1e9f, bestAlong = 0.0f;
    for (float along = 0.0f; along <= LineLength(line); along += ProfileStep) {
        float x, z;
        PointAlong(line, along, &x, &z);
        for (const Point& p : other) {
            const float d = hypotf(x - static_cast<float>(p.x), z - static_cast<float>(p.z));
            if (d < best) best = d, bestAlong = along;
        }
    }
    return bestAlong;
}

void MakeLandscape() {
    grid.assign(static_cast<size_t>(GridSide) * GridSide, 0.0f);
    for (int j = 0; j < GridSide; ++j) {
        for (int i = 0; i < GridSide; ++i) At(i, j) = Landscape(GridX(i), GridX(j));
    }
}

}  // namespace

void Make() {
    MakeLandscape();
    const std::vector<RunDesign> designs = Designs();
    runs.clear();
    for (const RunDesign& design : designs) {
        runs.push_back({design.name, design.difficulty, design.width, CentreLine(design.through), {}, design.par,
                        design.description});
    }
    // The valley trail goes last, so the runs that cross it keep to its surface; a groove just
    // before it, falling to the height the trail will have where it joins.
    size_t valley = 0;
    for (size_t r = designs.size(); r-- > 0;) {
        if (designs[r].name == std::string(ValleyTrail)) valley = r;
        else if (designs[r].bank == 0.0f) Carve(designs[r], runs[r].centre);
    }
    for (size_t r = 0; r < designs.size(); ++r) {
        if (designs[r].bank == 0.0f) continue;
        // The groove reaches the valley's floor at the edge of its corridor.
        const std::vector<float> trail = Profile(runs[valley].centre, {});
        Join join;
        join.along = std::max(AlongNearest(runs[r].centre, runs[valley].centre) - 0.5f * static_cast<float>(designs[valley].width), ProfileStep);
        join.height = ProfileAt(trail, AlongNearest(runs[valley].centre, runs[r].centre));
        Carve(designs[r], runs[r].centre, join);
    }
    Carve(designs[valley], runs[valley].centre);
    for (size_t r = 0; r < designs.size(); ++r) runs[r].kickers = ShapeKickers(designs[r], runs[r].centre);
}

void Free() {
    grid.clear();
    grid.shrink_to_fit();
}

float Height(float x, float z) { return Interpolated(x, z); }

TerrainBuilder::Field Field() {
    auto tolerance = [](int x0, int z0, int size) {
        const int reach = RideLimit + 100;
        const bool inRideArea = x0 < reach && x0 + size > -reach && z0 < reach && z0 + size > -reach;
        return inRideArea ? 0.25f : 1.0f;
    };
    return {Height, tolerance, 2};
}

const std::vector<RunsFile::Run>& Runs() { return runs; }

}  // namespace BrenvaleShape
