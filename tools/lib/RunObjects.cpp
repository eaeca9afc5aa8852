/*
 * Turns the runs' centre lines into placed starts, finish rows and a lift, then writes them as
 * records. RunLine samples a run over the ground and gives a Frame, a point with a direction, at
 * any distance along it; the placing code steps sideways from such frames and takes the ground's
 * height at the spot it reaches. The ground therefore has to be ready before Place is called.
 * RecordCount and Write take the same Objects and must agree on what counts as a lift, or the
 * count would not match the records.
 */
#include "tools/lib/RunObjects.h"

#include <algorithm>
#include <cmath>

#include "formats/Assert.h"
#include "tools/lib/Ground.h"
#include "tools/lib/RunMeshes.h"
#include "tools/lib/RunProfile.h"
#include "world/FinishLine.h"
#include "world/Lift.h"
#include "world/StartLocation.h"

namespace RunObjects {

// Compared exactly with the names in the runs file; when no run has this name, no lift is placed.
const char* const LiftRun = "Black Face";
const char* const LiftName = "Black Face Chair";
const char* const HeliDropRun = "Valley Trail";

namespace {

constexpr float Degrees = 57.29578f;
constexpr float SampleStep = 5.0f;
constexpr float TangentReach = 20.0f;  // along the line on each side, to smooth the direction

// A place on a run's centre line: where, and the unit direction down the line.
struct Frame {
    float x, z;
    // Must have length 1, or Side's offset would not be a distance. With direction (1, 0), an
    // offset of 5 moves the point 5 along positive z.
    float dx, dz;
    // The point offset units to the side of the line that a heading along it takes as its Z axis.
    void Side(float offset, float* px, float* pz) const {
        *px = x - dz * offset;
        *pz = z + dx * offset;
    }
    float Heading() const { return HeadingOf(dx, dz); }
};

class RunLine {
public:
    // A run of two or more points gives at least two samples, which Point relies on when it reads
    // the first pair.
    explicit RunLine(const RunsFile::Run& run) : samples(RunProfile::SampleLine(run, Ground::Height, SampleStep)) {}

    float Length() const { return samples.back().along; }
    float LowestAlong() const {
        // Of several equally low samples this finds the first, the one nearest the start.
        auto lowest = std::min_element(samples.begin(), samples.end(),
                                       [](const RunProfile::Sample& a, const RunProfile::Sample& b) { return a.height < b.height; });
        return lowest->along;
    }
    Frame At(float along) const {
        float x, z, bx, bz, fx, fz;
        Point(along, &x, &z);
        Point(along - TangentReach, &bx, &bz);
        Point(along + TangentReach, &fx, &fz);
        // The direction is taken between points 20 behind and 20 ahead, which smooths the corners.
        // Point clamps both to the line, so at the start the direction comes from the first 20
        // units alone.
        float dx = fx - bx, dz = fz - bz;
        const float length = hypotf(dx, dz);
        return {x, z, dx / length, dz / length};
    }

private:
    void Point(float along, float* x, float* z) const {
        along = std::clamp(along, 0.0f, Length());
        // Starting at 1 keeps k - 1 valid. For along = 12 in samples at 0, 5, 10 and 15 the search
        // stops at k = 3, and t is (12 - 10) / 5 = 0.4.
        size_t k = 1;
        while (k + 1 < samples.size() && samples[k].along < along) ++k;
        const RunProfile::Sample& a = samples[k - 1];
        const RunProfile::Sample& b = samples[k];
        // Two samples at the same distance would divide by zero; the first of them is used
        // instead.
        const float t = b.along > a.along ? (along - a.along) / (b.along - a.along) : 0.0f;
        *x = a.x + (b.x - a.x) * t;
        *z = a.z + (b.z - a.z) * t;
    }
    std::vector<RunProfile::Sample> samples;
};

vec3 OnGround(float x, float z, float above) { return {x, Ground::Height(x, z) + above, z}; }

// count lines across at the frame spanning width, the middle one with the banner when asked.
void AddRow(std::vector<Line>& lines, const Frame& frame, float width, int count, uint32_t runNumber, bool banner) {
    // count must be at least 2, as the spacing divides by count - 1, and odd for a banner, since
    // an even count has no middle line. A width of 60 with 5 lines gives offsets -30, -15, 0, 15
    // and 30.
    for (int k = 0; k < count; ++k) {
        const float offset = -0.5f * width + width * static_cast<float>(k) / static_cast<float>(count - 1);
        float x, z;
        frame.Side(offset, &x, &z);
        lines.push_back({OnGround(x, z, RunMeshes::StandingHeight), frame.Heading(), runNumber, banner && 2 * k == count - 1});
    }
}

// Lines enough that none of the row is farther than half the spacing from one; an odd count, so
// one stands on the centre line.
int LinesAcross(float width) {
    const int count = static_cast<int>(std::ceil(width / LineSpacing)) + 1;
    return count % 2 == 0 ? count + 1 : count;
}

Lift PlaceLift(const RunsFile::Run& run) {
    const RunLine line(run);
    // The offset from the centre line, not from the edge: a corridor 60 wide gives 30 - 15 = 15.
    const float inside = 0.5f * static_cast<float>(run.width) - LiftInset;
    const Frame topFrame = line.At(LiftTopAlong);
    // A short run-out may end before the wanted distance past the lowest point; the base then
    // stands at the line's end.
    const float baseAlong = std::min(line.LowestAlong() + LiftBaseBeyond, line.Length());
    Lift lift;
    float x, z;
    topFrame.Side(inside, &x, &z);
    lift.top = {OnGround(x, z, RunMeshes::StandingHeight), topFrame.Heading()};
    // The base's heading is the way a boarder leaves the top: down the run.
    const Frame baseFrame = line.At(baseAlong);
    const float cableSide = inside + 7.0f;
    float cx, cz;
    baseFrame.Side(cableSide, &cx, &cz);
    // The base takes the top's heading but stands by another stretch of the line. So the cable's
    // point is found in the base's frame, and the origin is set 7 back from it along the top's Z
    // axis, which puts the base's local z = 7 on that point.
    topFrame.Side(-7.0f, &x, &z);
    lift.base = {OnGround(cx + (x - topFrame.x), cz + (z - topFrame.z), 0.0f), topFrame.Heading()};
    // With the base at 300 the towers stand at 250, 200, 150 and 100; 50 is not past 40 + 25 = 65,
    // which keeps a tower from crowding the top station. A base too near the top gets no towers.
    for (float along = baseAlong - TowerSpacing; along > LiftTopAlong + 0.5f * TowerSpacing; along -= TowerSpacing) {
        const Frame frame = line.At(along);
        frame.Side(inside, &x, &z);
        lift.towers.push_back({OnGround(x, z, 0.0f), frame.Heading()});
    }
    return lift;
}

}  // namespace

// The minus sign matches headings whose X axis is (cos h, 0, -sin h): the direction (0, 1) gives
// -90 degrees.
float HeadingOf(float dx, float dz) { return atan2f(-dz, dx) * Degrees; }

Objects Place(const std::vector<RunsFile::Run>& runs) {
    KESTRUNE_ASSERT(!runs.empty(), "place run objects for a mountain with runs");
    Objects objects;
    for (size_t r = 0; r < runs.size(); ++r) {
        const RunsFile::Run& run = runs[r];
        const RunLine line(run);
        // Numbers start at 1 because 0 marks the heli-drop's lines.
        const uint32_t number = static_cast<uint32_t>(r + 1);
        const Frame start = line.At(0.0f);
        objects.starts.push_back({OnGround(start.x, start.z, RunMeshes::StandingHeight), start.Heading(), number, run.name,
                                  run.description, static_cast<uint32_t>(run.par)});
        const float width = static_cast<float>(run.width);
        AddRow(objects.lines, line.At(line.LowestAlong()), width, LinesAcross(width), number, true);
        if (run.name == LiftRun) objects.lift = PlaceLift(run);
    }
    const RunsFile::Run* valleyRun = RunsFile::Find(runs, HeliDropRun);
    const RunLine valley(valleyRun != nullptr ? *valleyRun : runs[0]);
    // 18 * 14 = 252 units across, so the 15 lines stand exactly LineSpacing apart.
    AddRow(objects.lines, valley.At(valley.LowestAlong()), LineSpacing * (HeliDropLines - 1), HeliDropLines, 0, false);
    return objects;
}

uint32_t RecordCount(const Objects& objects) {
    // Having towers is the sign of a lift, as in Write. The 2 are its base and top, so a lift with
    // three towers adds five records.
    const bool lift = !objects.lift.towers.empty();
    return static_cast<uint32_t>(objects.starts.size() + objects.lines.size() + (lift ? 2 + objects.lift.towers.size() : 0));
}

bool Write(FILE* file, const Objects& objects, const Visuals& visuals) {
    for (const Start& s : objects.starts) {
        if (!StartLocation::Write(file, s.location, visuals.boarder, 0, s.runNumber, s.name.c_str(), s.description.c_str(),
                                  s.heading, s.par))
            return false;
    }
    for (const Line& l : objects.lines) {
        // Only the banner's line names a visual model; the others pass 0.
        if (!FinishLine::Write(file, l.location, l.banner ? visuals.banner : 0, 0, l.runNumber, l.heading)) return false;
    }
    const Lift& lift = objects.lift;
    if (lift.towers.empty()) return true;
    // The base, the top and the towers all carry this same id.
    const uint32_t id = 1;
    if (!LiftBase::Write(file, lift.base.location, visuals.liftBase, 0, id, LiftName, lift.base.heading) ||
        !LiftTop::Write(file, lift.top.location, visuals.liftTop, 0, id, lift.top.heading))
        return false;
    for (const Station& tower : lift.towers) {
        if (!LiftSupport::Write(file, tower.location, visuals.liftTower, 0, id, tower.heading)) return false;
    }
    return true;
}

}  // namespace RunObjects
