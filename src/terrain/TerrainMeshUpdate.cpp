#include "terrain/TerrainMeshUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/Config.h"
#include "core/RenderSettings.h"
#include "core/View.h"
#include "terrain/TerrainMeshHeap.h"

namespace TerrainMesh {
namespace {

// The inverse of ErrorByte's scale: T[i] is about nudge * (the error byte i stands for + 1).
constexpr float ThresholdExponent = 0.042132482f;
// Children are visited in the order the file stores them.
constexpr int ChildOrder[4] = {NorthWestQuadrant, NorthEastQuadrant, SouthWestQuadrant, SouthEastQuadrant};
// Far beyond any threshold, and small enough that no distance overflows.
constexpr float ViewerLimit = 16777216.0f;
constexpr int MaxPathLength = RootLevel;

int thresholds[ThresholdCount] = {};
bool thresholdsBuilt = false;  // false while the table has never been built (all 0)
float thresholdNudge = InitialNudge;
int thresholdBuilds = 0;

float nudge = InitialNudge;
int viewerX = 0, viewerZ = 0;
int viewCounter = 0;
int activeNodes = 0;

void BuildThresholds(float forNudge) {
    for (int i = 0; i < ThresholdCount; ++i) {
        thresholds[i] = static_cast<int>(nearbyintf(forNudge * expf(ThresholdExponent * static_cast<float>(i))));
    }
    thresholdNudge = forNudge;
    thresholdsBuilt = true;
    ++thresholdBuilds;
}

bool VertexShown(int x, int z, uint8_t error) { return VertexDistance(viewerX, viewerZ, x, z) < thresholds[error]; }
bool BoxShown(int cx, int cz, int r, uint8_t error) { return BoxDistance(viewerX, viewerZ, cx, cz, r) < thresholds[error]; }

// Adds delta to the count of the node's east or south edge, within its three bits.
void AddToCount(qsquare& node, int edge, int delta) {
    if (edge == East) {
        const int count = (EastCount(node) + delta) & EastCountMask;
        node.countsAndMarks = static_cast<uint8_t>((node.countsAndMarks & ~EastCountMask) | count);
    } else {
        const int count = ((SouthCount(node) + delta) << SouthCountShift) & SouthCountMask;
        node.countsAndMarks = static_cast<uint8_t>((node.countsAndMarks & ~SouthCountMask) | count);
    }
}

bool OwnsCount(int edge) { return edge == East || edge == South; }

// The vertex on edge e of the node of record, as its neighbour of the same level sees it: that
// neighbour is reached through the common ancestor and the quadrants mirrored across e, and gets
// its flag for the opposite edge (counted when it owns the vertex). Nothing at the world's edge.
void ShowAcross(const qcorner& record, int edge, bool counting) {
    int path[MaxPathLength];
    int length = 0;
    const qcorner* x = &record;
    for (;;) {
        if (x->parent == nullptr || x->parent->square == nullptr) return;
        path[length++] = x->childIndex ^ 1 ^ ((edge & 1) << 1);
        if (((edge - x->childIndex) & 2) != 0) break;
        x = x->parent;
    }
    qsquare& neighbour = *ReachDescendant(*x->parent->square, *x->parent, path, length);
    const int across = edge ^ 2;
    neighbour.enabled |= EdgeFlag(across);
    if (counting && OwnsCount(across)) AddToCount(neighbour, across, 1);
}

// A north or west flag on the world's border has no neighbour to clear it: it goes once neither
// of the node's quadrants on that edge is enabled.
void ClearBorderFlags(qsquare& node, const qcorner& record) {
    if (record.z0 == RootOrigin && (node.enabled & (ChildFlag(NorthEastQuadrant) | ChildFlag(NorthWestQuadrant))) == 0) {
        node.enabled &= static_cast<uint8_t>(~EdgeFlag(North));
    }
    if (record.x0 == RootOrigin && (node.enabled & (ChildFlag(NorthWestQuadrant) | ChildFlag(SouthWestQuadrant))) == 0) {
        node.enabled &= static_cast<uint8_t>(~EdgeFlag(West));
    }
}

// Disables the node's own edge vertex (east or south) and the same vertex in its neighbour.
void HideEdgeVertex(qsquare& node, const qcorner& record, int edge) {
    node.enabled &= static_cast<uint8_t>(~EdgeFlag(edge));
    qsquare* neighbour = FindNeighbour(edge, record);
    if (neighbour != nullptr) neighbour->enabled &= static_cast<uint8_t>(~EdgeFlag(edge ^ 2));
}

// One node of the walk; centreError is what its parent keeps for it (unused for the root).
void UpdateSquare(qsquare& node, const qcorner& record, uint8_t centreError) {
    const int h = 1 << record.level;
    const int x0 = record.x0, z0 = record.z0;
    const bool eastShown = VertexShown(x0 + 2 * h, z0 + h, node.error[EastError]);
    const bool southShown = VertexShown(x0 + h, z0 + 2 * h, node.error[SouthError]);
    if ((node.enabled & EdgeFlag(East)) == 0 && eastShown) ShowEdgeVertex(node, record, East, false);
    if ((node.enabled & EdgeFlag(South)) == 0 && southShown) ShowEdgeVertex(node, record, South, false);

    if (record.level > 0) {
        const int q = h >> 1;
        for (int i : ChildOrder) {
            if ((node.enabled & ChildFlag(i)) != 0) continue;
            const int cx = x0 + h + (i == NorthEastQuadrant || i == SouthEastQuadrant ? q : -q);
            const int cz = z0 + h + (i == SouthWestQuadrant || i == SouthEastQuadrant ? q : -q);
            if (BoxShown(cx, cz, q, node.error[ChildError(i)])) ShowQuadrant(node, record, i);
        }
        for (int i : ChildOrder) {
            if ((node.enabled & ChildFlag(i)) == 0) continue;
            ++activeNodes;
            const qcorner child = ChildCorner(record, node, i);
            UpdateSquare(*child.square, child, node.error[ChildError(i)]);
        }
    }

    if ((node.enabled & EdgeFlag(East)) != 0 && EastCount(node) == 0 && !eastShown) HideEdgeVertex(node, record, East);
    if ((node.enabled & EdgeFlag(South)) != 0 && SouthCount(node) == 0 && !southShown) HideEdgeVertex(node, record, South);
    ClearBorderFlags(node, record);

    if (node.enabled == 0 && record.parent != nullptr &&
        BoxDistance(viewerX, viewerZ, x0 + h, z0 + h, h) >= thresholds[centreError]) {
        HideQuadrant(*record.parent->square, *record.parent, record.childIndex);  // may free node
    }
}

}  // namespace

void OpenLevelOfDetail() {
    nudge = InitialNudge;
    std::fill(std::begin(thresholds), std::end(thresholds), 0);
    thresholdsBuilt = false;
    thresholdNudge = InitialNudge;
    if (!Render::IsLightSpeed()) BuildThresholds(InitialNudge);
}

void Update(const View& view) {
    viewCounter = view.viewCounter;
    viewerX = NearestUnit(view.cameraPosition.x);
    viewerZ = NearestUnit(view.cameraPosition.z);
    nudge = NudgeForSlider(Config::GetFloat("TerrainMeshSlider"));
    // Left as it is under the light-speed flag; brought up to the nudge as soon as it is off.
    if (!Render::IsLightSpeed() && (!thresholdsBuilt || nudge != thresholdNudge)) BuildThresholds(nudge);

    qsquare* root = GetRoot();
    if (root == nullptr) {
        activeNodes = 0;
        return;
    }
    activeNodes = 1;
    UpdateSquare(*root, GetRootCorner(), 0);
}

int GetActiveNodeCount() { return activeNodes; }

float GetNudge() { return nudge; }

int GetViewerX() { return viewerX; }

int GetViewerZ() { return viewerZ; }

int GetUpdateViewCounter() { return viewCounter; }

int NearestUnit(float coordinate) {
    // fmax before fmin: a NaN becomes the lower limit instead of an undefined conversion.
    return static_cast<int>(fminf(fmaxf(nearbyintf(coordinate), -ViewerLimit), ViewerLimit));
}

float NudgeForSlider(float slider) {
    const float t = (slider - 1.0f) * 0.1f;
    if (t <= -0.167f) return 0.333f;
    if (t < 2.5f) return t + 0.5f;
    return 3.0f;
}

int GetThreshold(int errorByte) { return thresholds[errorByte]; }

int GetThresholdBuildCount() { return thresholdBuilds; }

int VertexDistance(int vx, int vz, int x, int z) {
    const int a = std::abs(vx - x), b = std::abs(vz - z);
    return std::max(a, b) + ((std::min(a, b) * 7) >> 4);
}

int BoxDistance(int vx, int vz, int cx, int cz, int r) { return std::max(std::abs(vx - cx), std::abs(vz - cz)) - r; }

void ShowEdgeVertex(qsquare& node, const qcorner& record, int edge, bool counting) {
    node.enabled |= EdgeFlag(edge);
    if (counting && OwnsCount(edge)) AddToCount(node, edge, 1);
    ShowAcross(record, edge, counting);
}

void ShowQuadrant(qsquare& node, const qcorner& record, int quadrant) {
    // Quadrant i touches edges i and i + 1: 0 east and north, 1 north and west, 2 west and south,
    // 3 south and east.
    node.enabled |= ChildFlag(quadrant);
    for (int edge : {quadrant, (quadrant + 1) & 3}) ShowEdgeVertex(node, record, edge, true);
    if (node.child[quadrant] == NoSquare) MakeChildSquare(node, record, quadrant);
}

qsquare* ReachDescendant(qsquare& node, const qcorner& record, const int* path, int length) {
    // Each record points at the one above it, so they all live here until the node is reached.
    qcorner records[MaxPathLength];
    qsquare* square = &node;
    const qcorner* at = &record;
    for (int k = length - 1; k >= 0; --k) {
        const int quadrant = path[k];
        if ((square->enabled & ChildFlag(quadrant)) == 0) ShowQuadrant(*square, *at, quadrant);
        records[k] = ChildCorner(*at, *square, quadrant);
        at = &records[k];
        square = at->square;
    }
    return square;
}

void HideQuadrant(qsquare& parent, const qcorner& record, int quadrant) {
    parent.enabled &= static_cast<uint8_t>(~ChildFlag(quadrant));
    const bool southHalf = quadrant == SouthWestQuadrant || quadrant == SouthEastQuadrant;
    const bool westHalf = quadrant == NorthWestQuadrant || quadrant == SouthWestQuadrant;
    qsquare* southOwner = southHalf ? &parent : FindNeighbour(North, record);
    qsquare* eastOwner = westHalf ? FindNeighbour(West, record) : &parent;
    if (southOwner != nullptr) AddToCount(*southOwner, South, -1);
    if (eastOwner != nullptr) AddToCount(*eastOwner, East, -1);

    const SquareIndex child = parent.child[quadrant];
    // A dynamic child being disabled has no children left: they went when they were disabled.
    if ((Square(child)->countsAndMarks & StaticMark) == 0) {
        ReleaseSquare(child);
        parent.child[quadrant] = NoSquare;
    }
}

}  // namespace TerrainMesh
