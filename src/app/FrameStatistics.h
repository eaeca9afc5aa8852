#pragma once
// The frame's statistics, drawn per viewport on request of the settings "ShowFrameRate" (frame
// rates over the last second with a graph of the last 200 frame steps), "ShowRenderStats" (the
// drawing counters of the models, the terrain and its surface cache) and "ShowViewerLocation"
// (the camera in mountain-file coordinates).

struct vec3;

namespace GameLoop {

constexpr int FrameTimeRingSize = 200;

// One viewport drawn: the frame time and that frame's step, ms.
struct FrameTimeEntry {
    int time;
    int step;
};

// The counters "ShowRenderStats" shows, each from the module that draws it.
struct RenderCounters {
    int modelTexels;
    int modelTriangles;
    int terrainTriangles;
    int activeNodes;
    int totalNodes;
    float nudge;
    int cacheTexels;
    int cacheActiveNodes;
    int nodesBuilt;
    int thrashCount;
};

// The counters as the modules report them now; a module not in the loop yet counts 0.
RenderCounters ReadRenderCounters();

// Queues the texts (and draws the frame-time graph) of "ShowFrameRate", "ShowRenderStats" and
// "ShowViewerLocation" for the current viewport. ring holds FrameTimeRingSize entries with the
// next write at position (the oldest); the entry before it is this frame's. cameraPosition is
// null without a camera object.
void DrawFrameStatistics(const FrameTimeEntry* ring, int position, int frameTime, int step,
                         const vec3* cameraPosition);

}  // namespace GameLoop
