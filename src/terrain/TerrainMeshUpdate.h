#pragma once
// The terrain mesh's level of detail: once per viewport, before the terrain is drawn, the update
// enables the edge vertices and child quadrants whose error is large for their distance from the
// viewer and disables those no longer needed, making and freeing dynamic nodes as it goes. The
// tests compare integer ground-plane distances with a table of 256 thresholds, one per error
// byte, scaled by the detail factor (the nudge) of "TerrainMeshSlider". Enabling anything also
// enables what it rests on, in the node and in its neighbours, so the drawn mesh has no cracks.
//
// The flags are the drawn shape: an enabled edge vertex is a vertex of the mesh, an enabled child
// is drawn by recursing into it. A node owns its east and south edge vertices; their counts are
// the enabled children touching that edge (its own quadrants 0 and 3, or 2 and 3, and its east
// neighbour's 1 and 2, or its south neighbour's 0 and 1), and a counted vertex stays enabled.

#include "terrain/TerrainMesh.h"

struct View;

namespace TerrainMesh {

// The nudge at start-up, before any update read the slider.
constexpr float InitialNudge = 1.0f;
constexpr int ThresholdCount = 256;

// Run by TerrainMesh::Open: the nudge back to 1.0 and the thresholds built for it, or all 0 while
// the light-speed flag ("LightSpeedHack") is set.
void OpenLevelOfDetail();

// Adapts the mesh to the view's camera: remembers the viewer (rounded) and the view counter,
// takes the nudge from "TerrainMeshSlider", rebuilds the thresholds when they are not those of
// that nudge (never while the light-speed flag is set), then updates the tree from the root.
// Without a mesh it stops after the nudge, counting no active node. A full heap throws Error
// "TerrainMesh::qsquare::new() -- heap is full." out of it; the flags set before stay set.
void Update(const View& view);
// The nodes the last update visited ("active nodes").
int GetActiveNodeCount();
// The nudge of the last update ("nudge").
float GetNudge();
// The viewer's x and z in world units as the last update took them from its view, and that
// view's counter: what the terrain's drawing and its node textures work from.
int GetViewerX();
int GetViewerZ();
int GetUpdateViewCounter();
// A world coordinate to the nearest whole unit (ties to even), within +-2^24 (a NaN the lower end).
int NearestUnit(float coordinate);

// The nudge for a slider value s: t = (s - 1) * 0.1; 0.333 for t <= -0.167, else t + 0.5 below
// 2.5, else 3.0. The sliders 1 to 10 give 0.5 to 1.4; 6 gives 1.0.
float NudgeForSlider(float slider);
// T[errorByte] of the table in use: nudge * e^(errorByte / 23.734657), nearest.
int GetThreshold(int errorByte);
// How many times the table has been built since start-up (a test's view of the rebuilds).
int GetThresholdBuildCount();

// Ground-plane distances from a viewer (vx, vz), in integer world units: to a point,
// max(a, b) + (min(a, b) * 7 >> 4) with a, b the distances along x and z; to a square of centre
// (cx, cz) and half side r, the larger distance along x or z less r (negative inside).
int VertexDistance(int vx, int vz, int x, int z);
int BoxDistance(int vx, int vz, int cx, int cz, int r);

// The east (bits 0-2) and south (bits 3-5) counts of a node.
inline int EastCount(const qsquare& node) { return node.countsAndMarks & EastCountMask; }
inline int SouthCount(const qsquare& node) { return (node.countsAndMarks & SouthCountMask) >> SouthCountShift; }

// Enables the node's edge vertex e and the same vertex in the neighbour of its level across e,
// making that neighbour (and the quadrants down to it) as needed; counting, adds 1 to the count of
// the one of them that owns the vertex. Nothing is counted without a neighbour, at the world's edge.
void ShowEdgeVertex(qsquare& node, const qcorner& record, int edge, bool counting);
// Enables child quadrant i (its flag must be clear) and the two edge vertices at its ends, in the
// node and counted, and in the neighbours across them; makes the child when it is absent.
void ShowQuadrant(qsquare& node, const qcorner& record, int quadrant);
// From node (an ancestor, with its record) down the quadrants of path, the last entry first,
// enabling each on the way: the node reached.
qsquare* ReachDescendant(qsquare& node, const qcorner& record, const int* path, int length);
// Disables child quadrant i of parent (record its record): the counts it added to its edges' owners
// come off again, and a dynamic child goes back to the heap.
void HideQuadrant(qsquare& parent, const qcorner& record, int quadrant);

}  // namespace TerrainMesh
