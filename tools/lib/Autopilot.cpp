#include "tools/lib/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "terrain/Terrain.h"
#include "world/Snowboarder.h"

namespace Autopilot {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float SampleStep = 2.0f;
constexpr size_t SearchBack = 20, SearchAhead = 200;  // samples around the last nearest
constexpr float LeastLookAhead = 12.0f;
constexpr float LookAheadTime = 1.2f;  // s of travel
constexpr float CarveReach = 0.3f;     // of the half width, to each side
constexpr float SteerGain = 2.5f;      // per radian off the aimed heading
constexpr float KickerLead = 120.0f;   // before a kicker's span, to line up with it
// Full lock on ground steeper than about 36 degrees (where the ground's normal is this near level)
// or faster than FastSpeed digs the uphill shoulder into the slope: the steering is held to
// HeldSteer there.
constexpr float SteepGround = 0.81f;
constexpr float FastSpeed = 17.0f;
constexpr float HeldSteer = 0.7f;

// Heading of a horizontal direction: 0 along +x, growing toward -z.
float Heading(float dx, float dz) { return atan2f(-dz, dx); }

}  // namespace

Pilot::Pilot(const RunsFile::Run& run, float speed)
    : line(RunProfile::SampleLine(run, [](float, float) { return 0.0f; }, SampleStep)),
      kickers(run.kickers),
      halfWidth(static_cast<float>(run.width) * 0.5f),
      speed(speed) {}

bool Pilot::NearAKicker() const {
    for (const RunsFile::Span& k : kickers)
        if (along > static_cast<float>(k.from) - KickerLead && along < static_cast<float>(k.to)) return true;
    return false;
}

size_t Pilot::Nearest(float x, float z) {
    const size_t from = last > SearchBack ? last - SearchBack : 0;
    const size_t to = std::min(line.size(), last + SearchAhead);
    float best = 1e30f;
    for (size_t i = from; i < to; ++i) {
        const float d = (line[i].x - x) * (line[i].x - x) + (line[i].z - z) * (line[i].z - z);
        if (d < best) best = d, last = i;
    }
    return last;
}

InputState Pilot::Steer(const Snowboarder& boarder) {
    const vec3 at = boarder.GetLocation();
    const size_t i = Nearest(at.x, at.z);
    along = line[i].along;
    const size_t next = std::min(i + 1, line.size() - 1), prev = next - 1;
    const float tx = line[next].x - line[prev].x, tz = line[next].z - line[prev].z;
    const float length = std::max(hypotf(tx, tz), 1e-3f);
    // + to the line's right (its direction × up), as the steering counts.
    const float side = ((at.x - line[i].x) * -tz + (at.z - line[i].z) * tx) / length;
    offLine = fabsf(side);

    const float moving = vec3::Magnitude(boarder.velocity);
    const float ahead = std::max(LeastLookAhead, moving * LookAheadTime);
    const size_t steps = static_cast<size_t>(ahead / SampleStep);
    const RunProfile::Sample& aim = line[std::min(i + steps, line.size() - 1)];
    float aimSide = 0.0f;
    // Carving across a kicker's ramp or its landing would crash; straight down the line it jumps.
    if (moving > speed && !NearAKicker()) {
        aimSide = static_cast<float>(carveSide) * CarveReach * halfWidth;
        if (side * static_cast<float>(carveSide) > aimSide * static_cast<float>(carveSide) * 0.8f) carveSide = -carveSide;
    }
    const float ax = aim.x - tz / length * aimSide, az = aim.z + tx / length * aimSide;
    const float wanted = Heading(ax - at.x, az - at.z);
    const float going = Heading(boarder.velocity.x, boarder.velocity.z);
    const float error = remainderf(wanted - going, 2.0f * Pi);

    InputState input{};
    // Steering +1 turns toward the travel's right, where the heading falls.
    vec3 ground;
    Terrain::GetNormal(ground, at);
    const float most = ground.y < SteepGround || moving > FastSpeed ? HeldSteer : 1.0f;
    input.steer = std::clamp(-SteerGain * error, -most, most);
    // In the air the steering would turn the board for the landing: it lands along its flight.
    if (boarder.feet[0].surfaceType == -1 && boarder.feet[1].surfaceType == -1) input.steer = 0.0f;
    return input;
}

}  // namespace Autopilot
