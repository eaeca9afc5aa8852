#pragma once
// Rides a boarder down a run's corridor for the tools and the tests: it steers toward a point of
// the centre line a little ahead, and when faster than it should go it aims that point to
// either side of the line by turns, so the boarder carves across the fall line and holds its
// speed; from a little before a kicker to past its landing it keeps to the line and jumps it. On
// steep ground and at speed it never turns at full lock.

#include <vector>

#include "core/Input.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"

class Snowboarder;

namespace Autopilot {

class Pilot {
public:
    // Down run at about speed units per second.
    Pilot(const RunsFile::Run& run, float speed);
    // The input for the boarder now: the steering, nothing else held.
    InputState Steer(const Snowboarder& boarder);
    // How far the boarder is from the centre line and along it, as of the last Steer.
    float GetOffLine() const { return offLine; }
    float GetAlong() const { return along; }
    // The length of the centre line.
    float GetLength() const { return line.back().along; }

private:
    // The centre line's sample nearest (x, z) near the last one found.
    size_t Nearest(float x, float z);
    // Whether the boarder is on a kicker's span or a little before it, as of the last Steer.
    bool NearAKicker() const;

    std::vector<RunProfile::Sample> line;
    std::vector<RunsFile::Span> kickers;
    float halfWidth;
    float speed;
    size_t last = 0;
    int carveSide = 1;  // the side of the line the carve aims at
    float offLine = 0.0f, along = 0.0f;
};

}  // namespace Autopilot
