/*
 * Reads, writes and samples a flight path of position and orientation points. Load and Write must
 * keep the same field order, and GetPoint relies on the non-empty path that Load guarantees.
 */
#include "game/PerfTestPath.h"

#include "core/Error.h"
#include "core/Utility.h"
#include "formats/Assert.h"

namespace PerfTestPath {
namespace {

const char LoadFailure[] = "Can't load PerfTestPath.dat";

Point ReadPoint(FILE* file) {
    // Each field is read in a statement of its own, because the order of the reads is the file's
    // order.
    Point point;
    point.position.x = Utility::ReadFloatLE(file);
    point.position.y = Utility::ReadFloatLE(file);
    point.position.z = Utility::ReadFloatLE(file);
    point.orientation.w = Utility::ReadFloatLE(file);
    point.orientation.x = Utility::ReadFloatLE(file);
    point.orientation.y = Utility::ReadFloatLE(file);
    point.orientation.z = Utility::ReadFloatLE(file);
    return point;
}

}  // namespace

Path Load(const char* fileName) {
    Utility::FilePtr file(Utility::OpenFile(fileName, "rb"));
    if (file == nullptr) throw Error(LoadFailure);
    const uint32_t count = Utility::ReadU32LE(file.get());
    // The count is checked against the bytes left before reserve, so a damaged count cannot ask
    // for memory the file does not back; two points need 56 bytes.
    if (Utility::ReadPastEnd(file.get()) || count < 2 || count > MaxPoints ||
        static_cast<long>(count) * PointBytes > Utility::BytesLeft(file.get()))
        throw Error(LoadFailure);
    Path path;
    path.points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) path.points.push_back(ReadPoint(file.get()));
    if (Utility::ReadPastEnd(file.get())) throw Error(LoadFailure);
    return path;
}

bool Write(FILE* file, const std::vector<Point>& points) {
    bool written = Utility::WriteU32LE(file, static_cast<uint32_t>(points.size())) == 4;
    for (const Point& point : points) {
        const float fields[7] = {point.position.x,      point.position.y,      point.position.z,     point.orientation.w,
                                 point.orientation.x,   point.orientation.y,   point.orientation.z};
        // The write stands left of &&, so it still runs after an earlier failure, and one failure
        // keeps the result false.
        for (float field : fields) written = Utility::WriteFloatLE(file, field) == 4 && written;
    }
    return written;
}

Point GetPoint(const Path& path, float p) {
    KESTRUNE_ASSERT(!path.points.empty() && p >= 0.0f, "a loaded path, flown from its start on");
    const size_t count = path.points.size();
    const int i = static_cast<int>(p);
    const float f = p - static_cast<float>(i);
    // With 4 points, p = 3.25 blends a quarter of the way from point 3 to point 0.
    const Point& a = path.points[static_cast<size_t>(i) % count];
    const Point& b = path.points[static_cast<size_t>(i + 1) % count];
    return {a.position + (b.position - a.position) * f, quaternion::Slerp(a.orientation, b.orientation, f)};
}

}  // namespace PerfTestPath
