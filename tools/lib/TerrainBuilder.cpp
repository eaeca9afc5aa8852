/*
 * Turns a height function into a quadtree of terrain nodes in two passes over the global mesh.
 * Split first decides the shape, dividing a node above the finest level where its patches miss the
 * field by too much. SetHeights then walks the finished tree and writes the centre and edge
 * heights. The passes can't be merged, because an edge height depends on whether an east or south
 * neighbour exists, and such a node may be created later in the order.
 */
#include "tools/lib/TerrainBuilder.h"

#include <algorithm>
#include <cmath>

#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/Topography.h"

namespace TerrainBuilder {
namespace {

using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

// Each side of a node is tested at this many steps (the vertices and three points between
// neighbouring vertices).
constexpr int TestSteps = 8;
constexpr int ChildOrder[4] = {TerrainMesh::NorthWestQuadrant, TerrainMesh::NorthEastQuadrant,
                               TerrainMesh::SouthWestQuadrant, TerrainMesh::SouthEastQuadrant};

// The largest miss of the node's four bilinear patches through its nine vertices.
float LargestMiss(const Field& field, int x0, int z0, int size) {
    const float step = static_cast<float>(size) / TestSteps;
    float samples[TestSteps + 1][TestSteps + 1];
    for (int j = 0; j <= TestSteps; ++j) {
        for (int i = 0; i <= TestSteps; ++i) {
            samples[j][i] = field.height(static_cast<float>(x0) + step * i, static_cast<float>(z0) + step * j);
        }
    }
    const int half = TestSteps / 2;
    float miss = 0.0f;
    for (int j = 0; j <= TestSteps; ++j) {
        for (int i = 0; i <= TestSteps; ++i) {
            // The middle row and column count as the start of the east and south patches;
            // neighbouring patches agree there, as they share those vertices. With i = 6, i0 is 4
            // and u is 0.5, halfway along the eastern patch.
            const int i0 = i < half ? 0 : half, j0 = j < half ? 0 : half;  // the quadrant's vertices
            const float u = static_cast<float>(i - i0) / half, v = static_cast<float>(j - j0) / half;
            const float patch = (samples[j0][i0] * (1 - u) + samples[j0][i0 + half] * u) * (1 - v) +
                                (samples[j0 + half][i0] * (1 - u) + samples[j0 + half][i0 + half] * u) * v;
            miss = std::max(miss, fabsf(patch - samples[j][i]));
        }
    }
    return miss;
}

void Split(const Field& field, qsquare& node, const qcorner& record) {
    const int size = 2 << record.level;
    // Checked first, so nodes at the finest level cost no height samples.
    if (record.level <= field.finestLevel) return;
    if (LargestMiss(field, record.x0, record.z0, size) <= field.tolerance(record.x0, record.z0, size)) return;
    for (int i : ChildOrder) {
        TerrainMesh::MakeChildSquare(node, record, i);
        // Heights are still unset at this point; Split itself reads only the child's level and
        // origin.
        const qcorner child = TerrainMesh::ChildCorner(record, node, i);
        Split(field, *child.square, child);
    }
}

unsigned short Sample(const Field& field, int x, int z) {
    return MeshHeight(field.height(static_cast<float>(x), static_cast<float>(z)));
}

// In the reader's order, so north and west neighbours have their heights first.
void SetHeights(const Field& field, qsquare& node, const qcorner& record) {
    const int h = 1 << record.level;
    const uint16_t* c = record.corner;
    node.height[TerrainMesh::CentreHeight] = Sample(field, record.x0 + h, record.z0 + h);
    TerrainMesh::TakeNorthAndWestEdges(node, record);
    const bool eastWritten = TerrainMesh::FindNeighbour(TerrainMesh::East, record) != nullptr;
    const bool southWritten = TerrainMesh::FindNeighbour(TerrainMesh::South, record) != nullptr;
    // An edge without a neighbour gets the midpoint of its two corners, cut down to a whole unit:
    // 101 and 104 give 102. The sum is made in int, so two large heights do not overflow.
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::East)] =
        eastWritten ? Sample(field, record.x0 + 2 * h, record.z0 + h) : static_cast<uint16_t>((c[0] + c[3]) >> 1);
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::South)] =
        southWritten ? Sample(field, record.x0 + h, record.z0 + 2 * h) : static_cast<uint16_t>((c[2] + c[3]) >> 1);
    for (int i : ChildOrder) {
        if (node.child[i] == TerrainMesh::NoSquare) continue;
        const qcorner child = TerrainMesh::ChildCorner(record, node, i);
        SetHeights(field, *child.square, child);
    }
}

}  // namespace

void Build(const Field& field) {
    TerrainMesh::Clear();
    qsquare& root = *TerrainMesh::NewRoot();
    const qcorner& record = TerrainMesh::GetRootCorner();
    Split(field, root, record);
    SetHeights(field, root, record);
}

unsigned short MeshHeight(float height) {
    // Clamped before the cast, which is undefined for values out of range. 12.34 becomes 197.44
    // and then 197, and the tallest height kept is 4095.9375.
    return static_cast<unsigned short>(nearbyintf(std::clamp(height * 16.0f, 0.0f, 65535.0f)));
}

}  // namespace TerrainBuilder
