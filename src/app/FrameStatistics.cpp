/*
 * Draws up to three diagnostic displays over a viewport, each switched by its own setting. The
 * frame rates and their graph come from a ring of frame steps that the caller owns and must have
 * updated with the current frame before the call. The render counters are gathered afresh from the
 * model, terrain and surface modules each time they are shown, and the camera's location is passed
 * in. Nothing is kept here between calls.
 */
#include "app/FrameStatistics.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Config.h"
#include "core/Geometry.h"
#include "core/ScreenCapture.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Text.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/TerrainMeshUpdate.h"
#include "world/Model.h"

namespace GameLoop {
namespace {

constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Black = 0xFF000000;
constexpr int RateWindowMs = 1000;
constexpr float WorldToFile = 32768.0f;  // world x and z to mountain-file coordinates
constexpr float GraphBase = 60.0f;       // the frame-time graph's baseline in the 640 x 480 space

// 1000 / ms as frames per second; a step of 0 counts as 1 ms.
float PerSecond(int count, int ms) { return static_cast<float>(count) * 1000.0f / static_cast<float>(std::max(ms, 1)); }

// Works on the entries less than a second old. The mean is the count over the summed steps, not
// the mean of the single rates: steps of 10 and 30 ms give 2 * 1000 / 40 = 50, not 66.7. With
// several viewports a frame is entered once for each, which raises count and sum alike and leaves
// the mean as it is.
void DrawFrameRate(const FrameTimeEntry* ring, int position, int frameTime, int step) {
    int count = 0, sum = 0, largest = 1, smallest = 1000;
    for (int i = 0; i < FrameTimeRingSize; ++i) {
        const FrameTimeEntry& entry = ring[i];
        if (frameTime - entry.time >= RateWindowMs) continue;
        ++count;
        sum += entry.step;
        largest = std::max(largest, entry.step);
        smallest = std::min(smallest, entry.step);
    }
    // This frame's rate, the slowest, the fastest and the mean over the second.
    const float rates[4] = {PerSecond(1, step), PerSecond(1, largest), PerSecond(1, smallest), PerSecond(count, sum)};
    // The 8 covers the five characters of "fps: " and the three slashes; each number has its own
    // NumberTextSize.
    char text[8 + 4 * Text::NumberTextSize];
    size_t used = static_cast<size_t>(snprintf(text, sizeof text, "fps: "));
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text[used++] = '/';
        Text::FormatNumber(text + used, sizeof text - used, rates[i], 2, 1);
        used += strlen(text + used);
    }
    Text::Draw(5, 12, Text::FixedFont, Text::AlignLeft, text, White);

    // One bar per frame step, rising from y = 60 by 1000 / step (a 60 Hz frame is 16.7 high).
    Begin2D();
    Render::MultOverlaySpace();
    glColor3f(1.0f, 0.25f, 0.25f);
    glBegin(GL_QUADS);
    for (int j = 0; j < FrameTimeRingSize; ++j) {
        // position is the oldest entry, so the bars run from the oldest at x = 0 to this frame's
        // at x = 199.
        int entryStep = ring[(position + j) % FrameTimeRingSize].step;
        float x0 = static_cast<float>(j), x1 = x0 + 1.0f;
        // y grows downwards, so a taller bar is a faster frame: a 20 ms step reaches y = 60 - 50 =
        // 10, a 40 ms step y = 35. A step of 0 gets a flat bar instead of a division by zero.
        float top = entryStep != 0 ? GraphBase - 1000.0f / static_cast<float>(entryStep) : GraphBase;
        glVertex2f(x0, GraphBase);
        glVertex2f(x1, GraphBase);
        glVertex2f(x1, top);
        glVertex2f(x0, top);
    }
    glEnd();
    End2D();
}

void DrawRenderStats() {
    RenderCounters c = ReadRenderCounters();
    char text[512];
    // The arguments are matched to the format by position alone, so a new counter has to be added
    // at the same place in both. Texels are shown in whole units of 1024, rounded down: 1535 reads
    // as 1K.
    snprintf(text, sizeof text,
             "Model:\n texels: %dK\n tris: %d\nTerrain:\n tris: %d\n active nodes: %d\n total nodes: %d\n nudge: %g\n"
             " cache:\n  texels: %dK\n  active nodes = %d\n  nodes built = %d\n  thrash ct = %d",
             c.modelTexels / 1024, c.modelTriangles, c.terrainTriangles, c.activeNodes, c.totalNodes,
             static_cast<double>(c.nudge), c.cacheTexels / 1024, c.cacheActiveNodes, c.nodesBuilt, c.thrashCount);
    Text::DrawBox(5, 24, Text::FixedFont, Text::AlignLeft, 640, text, White);
}

void DrawViewerLocation(const vec3& position) {
    // Only x and z are shifted, so the world's origin reads as 32768 in both, while the height is
    // shown unchanged.
    const float coordinates[3] = {position.x + WorldToFile, position.y, position.z + WorldToFile};
    int lineHeight = static_cast<int>(Text::Height(Text::FixedFont));
    for (int i = 0; i < 3; ++i) {
        char text[Text::NumberTextSize];
        Text::FormatNumber(text, sizeof text, coordinates[i], 4, 1);
        Text::Draw(20, 400 + i * lineHeight, Text::FixedFont, Text::AlignLeft, text, Black);
    }
}

}  // namespace

RenderCounters ReadRenderCounters() {
    RenderCounters counters{};
    counters.modelTexels = Model::GetTexelCount();
    counters.modelTriangles = Model::GetTriangleCount();
    counters.activeNodes = TerrainMesh::GetActiveNodeCount();
    counters.totalNodes = TerrainMesh::GetSquareCount();
    counters.nudge = TerrainMesh::GetNudge();
    counters.terrainTriangles = TerrainMesh::GetTriangleCount();
    counters.cacheTexels = Surface::GetCacheTexelCount();
    counters.cacheActiveNodes = Surface::GetActiveNodeCount();
    counters.nodesBuilt = Surface::GetNodesBuiltCount();
    counters.thrashCount = Surface::GetThrashCount();
    return counters;
}

// The settings are read on every call, so a change shows at the next viewport drawn. The location
// also needs a camera, as the pointer is null without one.
void DrawFrameStatistics(const FrameTimeEntry* ring, int position, int frameTime, int step,
                         const vec3* cameraPosition) {
    if (Config::GetBool("ShowFrameRate")) DrawFrameRate(ring, position, frameTime, step);
    if (Config::GetBool("ShowRenderStats")) DrawRenderStats();
    if (Config::GetBool("ShowViewerLocation") && cameraPosition != nullptr) DrawViewerLocation(*cameraPosition);
}

}  // namespace GameLoop
