/*
 * Holds the root of the terrain quadtree and the node arithmetic for building and walking it.
 * NewRoot ties the one kept record to a fresh root, and ChildCorner derives a child's record from
 * its parent's. MakeChildSquare interpolates a new node from such a record, while FindNeighbour
 * follows the parent pointers back up. Records point at their parents, so a parent's record has to
 * outlive those derived from it.
 */
#include "terrain/TerrainMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Lua.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/TerrainMeshUpdate.h"

namespace TerrainMesh {
namespace {

constexpr float ErrorByteScale = 23.734657f;
constexpr float HalfDiagonal = 0.70710677f;

qsquare* root = nullptr;
qcorner rootCorner = {nullptr, nullptr, 0, RootLevel, RootOrigin, RootOrigin, {0, 0, 0, 0}};

int HeapInfoFromLua() {
    PrintHeapInfo();
    return 0;
}

}  // namespace

void Open() {
    Lua::Register("qsquare_heap_info", HeapInfoFromLua);
    OpenLevelOfDetail();
    Clear();
}

void Clear() {
    EmptyHeap();
    // Both pointers are reset because the nodes they named went with the heap.
    root = nullptr;
    rootCorner.square = nullptr;
}

void Close() {
    Clear();
    CloseRendering();
}

qsquare* GetRoot() { return root; }

const qcorner& GetRootCorner() { return rootCorner; }

qsquare* NewRoot() {
    root = Square(NewSquare());
    rootCorner.square = root;
    return root;
}

uint8_t ErrorByte(float error) {
    // Adding 1 makes an error of 0 come out as 0; an error of 10 gives 56.9 and is stored as 57.
    const float n = nearbyintf(logf(error + 1.0f) * ErrorByteScale);
    return static_cast<uint8_t>(std::clamp(n, 0.0f, 255.0f));
}

qcorner ChildCorner(const qcorner& record, const qsquare& node, int quadrant) {
    const int h = 1 << record.level;
    const uint16_t* c = record.corner;
    const uint16_t centre = node.height[CentreHeight];
    const uint16_t e = node.height[EdgeHeight(East)], n = node.height[EdgeHeight(North)];
    const uint16_t w = node.height[EdgeHeight(West)], s = node.height[EdgeHeight(South)];
    // Starts at the parent's north-west corner; the cases add h, the child's side, towards east
    // and south. Outer corner k is the parent's, the opposite one its centre, and the other two
    // its edge heights.
    qcorner child = {&record, Square(node.child[quadrant]), quadrant, record.level - 1, record.x0, record.z0, {}};
    switch (quadrant) {
        case 0:
            child.x0 += h;
            child.corner[0] = c[0], child.corner[1] = n, child.corner[2] = centre, child.corner[3] = e;
            break;
        case 1:
            child.corner[0] = n, child.corner[1] = c[1], child.corner[2] = w, child.corner[3] = centre;
            break;
        case 2:
            child.z0 += h;
            child.corner[0] = centre, child.corner[1] = w, child.corner[2] = c[2], child.corner[3] = s;
            break;
        default:
            child.x0 += h, child.z0 += h;
            child.corner[0] = e, child.corner[1] = centre, child.corner[2] = s, child.corner[3] = c[3];
            break;
    }
    return child;
}

void SetHeightRange(qsquare& node, const uint16_t corner[4]) {
    int lowest = node.height[0], highest = node.height[0];
    for (int i = 1; i < 5; ++i) lowest = std::min(lowest, int{node.height[i]}), highest = std::max(highest, int{node.height[i]});
    for (int i = 0; i < 4; ++i) lowest = std::min(lowest, int{corner[i]}), highest = std::max(highest, int{corner[i]});
    // Rounded down here and up below, so the bytes enclose the heights: 1000 gives 3 and 4, that
    // is 768 to 1024. The children's ranges are not looked at.
    node.minimum = static_cast<uint8_t>(lowest >> 8);
    node.maximum = static_cast<uint8_t>(std::min(255, (highest + 255) >> 8));
}

void MakeChildSquare(qsquare& node, const qcorner& record, int quadrant) {
    const SquareIndex index = NewSquare();
    qsquare& child = *Square(index);  // zeroed: nothing enabled, not static, no children
    const qcorner corners = ChildCorner(record, node, quadrant);
    const int q0 = corners.corner[0], q1 = corners.corner[1], q2 = corners.corner[2], q3 = corners.corner[3];
    const int centre = (q0 + q1 + q2 + q3) >> 2;
    const int east = (q0 + q3) >> 1, north = (q0 + q1) >> 1, west = (q1 + q2) >> 1, south = (q2 + q3) >> 1;
    child.height[CentreHeight] = static_cast<uint16_t>(centre);
    child.height[EdgeHeight(East)] = static_cast<uint16_t>(east);
    child.height[EdgeHeight(North)] = static_cast<uint16_t>(north);
    child.height[EdgeHeight(West)] = static_cast<uint16_t>(west);
    child.height[EdgeHeight(South)] = static_cast<uint16_t>(south);

    // A grandchild made later would sit at least half its diagonal from its parent's centre.
    const float grandchildBound = static_cast<float>(1 << corners.level) * HalfDiagonal;
    const int beside[4][2] = {{east, north}, {north, west}, {west, south}, {south, east}};
    for (int j = 0; j < 4; ++j) {
        const int qj = corners.corner[j];
        // Compares the mean of the quadrant's four corners with the middle of its diagonal. For
        // corner heights 100, 0, 0, 0 quadrant 0 has 225 >> 2 = 56 against 125 >> 1 = 62, a bend
        // of 6 and, times 8, an error of 48.
        const int bend = std::abs(((qj + centre + beside[j][0] + beside[j][1]) >> 2) - ((qj + centre) >> 1));
        child.error[ChildError(j)] = ErrorByte(std::max(grandchildBound, static_cast<float>(bend) * VerticalErrorScale));
    }

    SetHeightRange(child, corners.corner);
    node.child[quadrant] = index;
}

qsquare* FindNeighbour(int direction, const qcorner& record) {
    if (record.parent == nullptr) return nullptr;
    // Swaps east and west for directions 0 and 2, north and south for 1 and 3.
    const int mirrored = record.childIndex ^ 1 ^ ((direction & 1) << 1);
    const qsquare* across;
    // East of the north-west child lies its north-east sibling. East of the north-east child the
    // difference is 0, so the parent's own east neighbour is sought and its north-west child
    // taken.
    if (((direction - record.childIndex) & 2) != 0) {
        across = record.parent->square;  // a sibling
    } else {
        across = FindNeighbour(direction, *record.parent);
        if (across == nullptr) return nullptr;
    }
    return Square(across->child[mirrored]);
}

}  // namespace TerrainMesh
