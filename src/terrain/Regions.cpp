/*
 * Loads trigger outlines with their Lua functions, tests moves against their edges and writes
 * outlines back in the same layout. Loaded regions live in one shared list, and each holds a Lua
 * reference that has to be released before the region is dropped. Because a trigger may itself
 * load or clear regions, a shared counter tells a running crossing check that the list has
 * changed. Reading throws on bad data, while writing reports failure through its result.
 */
#include "terrain/Regions.h"

#include <algorithm>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "terrain/LoadProgress.h"

namespace Regions {
namespace {

constexpr float FileFrameOffset = 32768.0f;
constexpr float BoxStart = 1000000.0f;
constexpr long SmallestRegion = 8;  // the reserved word and the point count
constexpr long PointSize = 8;
constexpr int NoFunction = -1;

// Has no destructor, so its function reference is given back only through Release. The box is
// meaningful only when there are points.
struct Region {
    bool closed = false;
    int function = NoFunction;
    std::vector<Outline::Point> points;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// In reading order; the newest is checked first.
std::vector<Region> regions;
// Changes with every Load and Clear, so a crossing check notices a function that changed them.
unsigned generation = 0;

struct Section {
    FILE* file;
    const char* fileName;
};

void CheckNotCut(const Section& section) {
    if (Utility::ReadPastEnd(section.file)) throw Error("The regions of '%s' end early.", section.fileName);
}

void ReadPoints(const Section& section, Region& region, uint32_t count) {
    if (count > MaxPoints) throw Error("The regions of '%s' have a region of %u points.", section.fileName, count);
    // Checked before the resize, so memory is taken only for points the file can hold: 80 bytes
    // left allow 10 points.
    if (count > Utility::BytesLeft(section.file) / PointSize) throw Error("The regions of '%s' end early.", section.fileName);
    region.points.resize(count);
    // The box starts inside out, so the first point sets all four sides, provided its coordinates
    // lie within BoxStart of zero.
    region.minX = region.minZ = BoxStart;
    region.maxX = region.maxZ = -BoxStart;
    for (Outline::Point& point : region.points) {
        point.x = Utility::ReadFloatLE(section.file) - FileFrameOffset;
        point.z = Utility::ReadFloatLE(section.file) - FileFrameOffset;
        region.minX = std::min(region.minX, point.x);
        region.maxX = std::max(region.maxX, point.x);
        region.minZ = std::min(region.minZ, point.z);
        region.maxZ = std::max(region.maxZ, point.z);
    }
    CheckNotCut(section);
}

// Runs the script; its first result, when a function, becomes the region's.
void TakeFunction(Region& region, const char* script, const char* chunkName) {
    Lua::StackBlock block;
    // Taken before the script runs, so the first result is at base + 1 whatever was on the stack
    // already.
    const int base = Lua::GetTop();
    int results = 0;
    if (Lua::DoString(script, &results, chunkName) && results > 0 && Lua::TypeOf(base + 1) == Lua::Type::Function) {
        Lua::PushValue(base + 1);
        region.function = Lua::Ref();
        return;
    }
    Console::Print("Warning: while loading polygon, lua script did not return a function");
}

void ReadScript(const Section& section, Region& region, int index) {
    const uint16_t length = Utility::ReadU16LE(section.file);
    CheckNotCut(section);
    if (length == 0) return;
    if (length > MaxScriptLength) throw Error("Trigger script exceeds 5000-char limit.");
    // One byte more than the longest script, for the terminator.
    char script[MaxScriptLength + 1];
    if (fread(script, 1, length, section.file) != length) throw Error("The regions of '%s' end early.", section.fileName);
    script[length] = 0;
    char chunkName[300];
    // Lua shows a chunk name that starts with "=" as it stands, so script errors name the region's
    // index and file.
    snprintf(chunkName, sizeof chunkName, "=region %d of %s", index, section.fileName);
    TakeFunction(region, script, chunkName);
}

void ReadRegion(const Section& section, Region& region, int index) {
    Utility::ReadU32LE(section.file);  // reserved
    const uint32_t count = Utility::ReadU32LE(section.file);
    CheckNotCut(section);
    if (count < 1) return;
    ReadPoints(section, region, count);
    const int closed = fgetc(section.file);
    // fgetc's EOF is non-zero and would read as closed, so the check comes before the value is
    // used.
    CheckNotCut(section);
    region.closed = closed != 0;
    ReadScript(section, region, index);
}

void Release(Region& region) {
    // Once Lua is closed there is nothing to give the reference back to. Resetting the field makes
    // a second Release harmless.
    if (region.function != NoFunction && Lua::IsOpen()) Lua::Unref(region.function);
    region.function = NoFunction;
}

// The sign tells on which side a point lies when both vectors run to it from the ends of a line; 0
// means on the line.
float Cross(float ux, float uz, float vx, float vz) { return ux * vz - uz * vx; }

// Whether segment A-B and edge Q-P cross or touch: neither has both ends of the other strictly on
// one side of its line. A start on the edge's line belongs to the move that ended there, so a path
// through a point on the edge counts once; only a move along the line still counts from there.
bool Crosses(const vec3& a, const vec3& b, const Outline::Point& q, const Outline::Point& p) {
    // For the edge (0, 0) to (10, 0) and a move from (5, -1) to (5, 1), sideA is -10 and sideB 10,
    // then sideQ is 10 and sideP -10: both pairs differ in sign, so they cross.
    const float sideA = Cross(a.x - q.x, a.z - q.z, a.x - p.x, a.z - p.z);
    const float sideB = Cross(b.x - q.x, b.z - q.z, b.x - p.x, b.z - p.z);
    if (sideA * sideB > 0) return false;
    // On that same edge, a move from (5, 0) to (5, 1) has sideA 0 and sideB 10 and is not counted.
    if (sideA == 0 && (sideB != 0 || (a.x == b.x && a.z == b.z))) return false;
    const float sideQ = Cross(q.x - a.x, q.z - a.z, q.x - b.x, q.z - b.z);
    const float sideP = Cross(p.x - a.x, p.z - a.z, p.x - b.x, p.z - b.z);
    return !(sideQ * sideP > 0);
}

void CallTrigger(const Region& region, void* object) {
    Lua::StackBlock block;
    Lua::PushRef(region.function);
    Lua::PushLightUserdata(object);
    Lua::Call(1, 0);
}

}  // namespace

void Open() {}

void Close() { Clear(); }

void Clear() {
    // Clearing the list alone would leave the functions referenced in Lua.
    for (Region& region : regions) Release(region);
    regions.clear();
    regions.shrink_to_fit();
    ++generation;
}

void Load(FILE* file, const char* fileName) {
    const Section section{file, fileName};
    const uint32_t count = Utility::ReadU32LE(file);
    // Raised before anything can return or throw, so a crossing check that led here stops even
    // when the load fails.
    ++generation;
    if (Utility::ReadPastEnd(file) || Utility::BytesLeft(file) == 0) return;
    if (count > Utility::BytesLeft(file) / SmallestRegion) throw Error("The regions of '%s' end early.", fileName);
    for (uint32_t i = 0; i < count; ++i) {
        LoadProgress::Update();
        Region region;
        // A throw while reading therefore leaves no reference behind in a region that never
        // reached the list.
        ReadRegion(section, region, static_cast<int>(i));  // its function, if any, is taken last
        regions.push_back(std::move(region));
    }
}

void CheckCrossing(void* object, const vec3& from, const vec3& to) {
    const float minX = std::min(from.x, to.x), maxX = std::max(from.x, to.x);
    const float minZ = std::min(from.z, to.z), maxZ = std::max(from.z, to.z);
    // Compared after each trigger to see whether the list is still the one being walked.
    const unsigned checked = generation;
    for (size_t i = regions.size(); i-- > 0;) {
        const Region& region = regions[i];
        // Only boxes strictly apart are passed over, so a move that just touches the box is still
        // tested.
        if (maxX < region.minX || minX > region.maxX || maxZ < region.minZ || minZ > region.maxZ) continue;
        const size_t n = region.points.size();
        if (n == 0) continue;
        // Four points make four edges when closed, the last from point 3 back to point 0 through
        // the modulo, and three when open. A single open point has none.
        const size_t edges = region.closed ? n : n - 1;
        for (size_t e = 0; e < edges; ++e) {
            if (!Crosses(from, to, region.points[e], region.points[(e + 1) % n])) continue;
            if (region.function == NoFunction) continue;
            CallTrigger(region, object);
            // The list may have been reallocated or emptied, which would leave region dangling, so
            // nothing of it may be read after a change.
            if (generation != checked) return;
        }
    }
}

int GetCount() { return static_cast<int>(regions.size()); }

bool Write(FILE* file, const std::vector<Outline>& outlines) {
    bool written = Utility::WriteU32LE(file, static_cast<uint32_t>(outlines.size())) == 4;
    for (const Outline& outline : outlines) {
        // Outlines before this one have already been written by now, so after false the section is
        // incomplete.
        if (outline.points.size() > MaxPoints || outline.script.size() > MaxScriptLength) return false;
        written = written && Utility::WriteU32LE(file, 0) == 4 &&
                  Utility::WriteU32LE(file, static_cast<uint32_t>(outline.points.size())) == 4;
        // ReadRegion stops after a count of 0, so neither the closed byte nor the script may
        // follow.
        if (outline.points.empty()) continue;
        for (const Outline::Point& point : outline.points) {
            // Adds the offset that ReadPoints takes off: world -32768 is stored as 0.
            written = written && Utility::WriteFloatLE(file, point.x + FileFrameOffset) == 4 &&
                      Utility::WriteFloatLE(file, point.z + FileFrameOffset) == 4;
        }
        written = written && fputc(outline.closed ? 1 : 0, file) != EOF &&
                  Utility::WriteU16LE(file, static_cast<uint16_t>(outline.script.size())) == 2 &&
                  fwrite(outline.script.data(), 1, outline.script.size(), file) == outline.script.size();
    }
    return written;
}

}  // namespace Regions
