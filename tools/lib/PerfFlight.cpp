#include "tools/lib/PerfFlight.h"

#include <algorithm>
#include <cmath>

#include "core/SafeFile.h"

namespace PerfFlight {
namespace {

struct Waypoint {
    float x, z;
};

// The runs' centre lines joined into one way, each run from its start down.
std::vector<Waypoint> Way(const std::vector<RunsFile::Run>& runs) {
    std::vector<Waypoint> way;
    for (const RunsFile::Run& run : runs) {
        for (const RunsFile::Point& point : run.centre) way.push_back({static_cast<float>(point.x), static_cast<float>(point.z)});
    }
    return way;
}

float Distance(const Waypoint& a, const Waypoint& b) { return std::hypot(b.x - a.x, b.z - a.z); }

// count points evenly spaced along the way's first Length units, the first at its start and the
// last at its end or that length.
std::vector<Waypoint> Resample(const std::vector<Waypoint>& way, int count) {
    float length = 0.0f;
    for (size_t i = 1; i < way.size(); ++i) length += Distance(way[i - 1], way[i]);
    const float spacing = std::min(length, Length) / static_cast<float>(count - 1);
    std::vector<Waypoint> points;
    size_t leg = 1;
    float legStart = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float along = spacing * static_cast<float>(i);
        while (leg + 1 < way.size() && legStart + Distance(way[leg - 1], way[leg]) < along) {
            legStart += Distance(way[leg - 1], way[leg]);
            ++leg;
        }
        const float legLength = Distance(way[leg - 1], way[leg]);
        const float f = legLength > 0.0f ? std::clamp((along - legStart) / legLength, 0.0f, 1.0f) : 0.0f;
        points.push_back({way[leg - 1].x + (way[leg].x - way[leg - 1].x) * f, way[leg - 1].z + (way[leg].z - way[leg - 1].z) * f});
    }
    return points;
}

// The highest ground on a ring of Reach around the point, at it, and halfway to the next.
float HighestGround(const Waypoint& point, const Waypoint& next, const Height& height) {
    float highest = std::max(height(point.x, point.z), height(0.5f * (point.x + next.x), 0.5f * (point.z + next.z)));
    for (int k = 0; k < 8; ++k) {
        const float a = 0.7853982f * static_cast<float>(k);
        highest = std::max(highest, height(point.x + Reach * cosf(a), point.z + Reach * sinf(a)));
    }
    return highest;
}

// Unit x looking from a to b with the world up made perpendicular as y, as a quaternion.
quaternion Looking(const vec3& from, const vec3& to) {
    vec3 x = to - from;
    vec3::Normalize(x);
    vec3 y = vec3::Cross(vec3::Cross(x, YAxis), x);
    vec3::Normalize(y);
    return quaternion::FromMatrix(matrix33::FromTwoColumns(x, y));
}

}  // namespace

RunsFile::Run TurnInto(const RunsFile::Run& down, const RunsFile::Run& along) {
    size_t turn = 0, into = 0;
    long nearest = -1;
    for (size_t i = 0; i < down.centre.size(); ++i) {
        for (size_t j = 0; j < along.centre.size(); ++j) {
            const long dx = down.centre[i].x - along.centre[j].x, dz = down.centre[i].z - along.centre[j].z;
            if (nearest >= 0 && dx * dx + dz * dz >= nearest) continue;
            nearest = dx * dx + dz * dz;
            turn = i;
            into = j;
        }
    }
    RunsFile::Run run = down;
    run.centre.resize(turn + 1);
    run.centre.insert(run.centre.end(), along.centre.begin() + into + 1, along.centre.end());
    return run;
}

std::vector<PerfTestPath::Point> Make(const std::vector<RunsFile::Run>& runs, const Height& height) {
    const std::vector<Waypoint> way = Way(runs);
    if (way.size() < 2) return {};
    const std::vector<Waypoint> ground = Resample(way, PointCount);
    const size_t n = ground.size();
    std::vector<float> lowest(n);  // the least height each point may fly at
    for (size_t i = 0; i < n; ++i) lowest[i] = HighestGround(ground[i], ground[std::min(i + 1, n - 1)], height) + Clearance;
    std::vector<vec3> positions(n);
    for (size_t i = 0; i < n; ++i) {
        // The larger of the point's own floor and its neighbours' averaged, so the flight rises
        // ahead of a crest instead of jumping at it.
        float sum = 0.0f;
        for (int d = -2; d <= 2; ++d) sum += lowest[std::clamp(static_cast<int>(i) + d, 0, static_cast<int>(n) - 1)];
        positions[i] = {ground[i].x, std::max(lowest[i], 0.2f * sum), ground[i].z};
    }
    std::vector<PerfTestPath::Point> points(n);
    // The last points look along the last leg.
    for (size_t i = 0; i < n; ++i) {
        const size_t ahead = std::min(i + LookAhead, n - 1);
        points[i] = {positions[i], ahead > i ? Looking(positions[i], positions[ahead]) : points[i - 1].orientation};
    }
    return points;
}

bool Write(const std::string& path, const std::vector<PerfTestPath::Point>& points, std::string* reason) {
    SafeFile::Writer writer(path);
    if (writer.IsOpen() && PerfTestPath::Write(writer.File(), points) && writer.Commit()) return true;
    *reason = writer.Reason().empty() ? "can't write " + path : writer.Reason();
    return false;
}

}  // namespace PerfFlight
