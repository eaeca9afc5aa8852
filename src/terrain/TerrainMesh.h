#pragma once
// The terrain mesh: the mountain's height field as a quadtree of square nodes over the world
// square -32768..32768 in x and z. Nodes read from the mountain file stay for the mountain's
// life; the level of detail adds and removes more around the viewer. Every node comes from a
// block heap with guard words, a free list and a hard limit.
//
// Numbering every terrain-mesh module shares:
// - x grows east, z grows south (north is -z); heights are unsigned 16-bit in 1/16 world unit.
// - A node of level L has side 2^(L+1) and half side 2^L; the root has level 15 and origin
//   (-32768, -32768); a node of level 0 has no children.
// - Quadrants and children: 0 north-east, 1 north-west, 2 south-west, 3 south-east.
// - Directions and edge vertices: 0 east, 1 north, 2 west, 3 south.
// - Corners of a node at (x0, z0): 0 (x0 + size, z0), 1 (x0, z0), 2 (x0, z0 + size),
//   3 (x0 + size, z0 + size); corner k is the outer corner of quadrant k.
//
// Nodes keep their 36 bytes on a 64-bit machine by naming each other with 32-bit heap indices.

#include <cstdint>

namespace TerrainMesh {

constexpr int RootLevel = 15;
constexpr int RootOrigin = -32768;

enum Quadrant { NorthEastQuadrant = 0, NorthWestQuadrant = 1, SouthWestQuadrant = 2, SouthEastQuadrant = 3 };
enum Direction { East = 0, North = 1, West = 2, South = 3 };

// A node's place in the heap; NoSquare for none.
using SquareIndex = uint32_t;
constexpr SquareIndex NoSquare = 0;

// height[] slots: the centre, then the edge vertex of each direction at 1 + direction.
constexpr int CentreHeight = 0;
constexpr int EdgeHeight(int direction) { return 1 + direction; }

// enabled bits: edge vertex e and child i shown by the level of detail.
constexpr uint8_t EdgeFlag(int direction) { return static_cast<uint8_t>(1u << direction); }
constexpr uint8_t ChildFlag(int quadrant) { return static_cast<uint8_t>(16u << quadrant); }

// countsAndMarks: bits 0-2 the east count, 3-5 the south count (enabled children touching that
// edge, of this node and its neighbour), the culled mark and the static mark.
constexpr uint8_t EastCountMask = 0x07;
constexpr int SouthCountShift = 3;
constexpr uint8_t SouthCountMask = 0x38;
constexpr uint8_t CulledMark = 0x40;
constexpr uint8_t StaticMark = 0x80;  // read from the file: never freed by the level of detail

// error[] slots: the east and south edge vertices, then child i at 2 + i.
constexpr int EastError = 0;
constexpr int SouthError = 1;
constexpr int ChildError(int quadrant) { return 2 + quadrant; }

struct qsquare {
    SquareIndex child[4];  // per quadrant; while the node is free, child[0] links the next free node
    uint16_t height[5];    // centre, east, north, west, south
    uint8_t enabled;
    uint8_t countsAndMarks;
    uint8_t error[6];      // encoded by ErrorByte
    uint8_t minimum;       // lowest height of the subtree >> 8
    uint8_t maximum;       // min(255, (highest height of the subtree + 255) >> 8)
};
static_assert(sizeof(qsquare) == 36, "a terrain node is 36 bytes");

// A node's place in the tree, passed down every recursion (only the root's is kept).
struct qcorner {
    const qcorner* parent;  // null for the root
    qsquare* square;
    int childIndex;         // the node's quadrant in its parent; 0 for the root
    int level;
    int x0, z0;             // north-west corner in world units
    uint16_t corner[4];     // heights of corners 0 to 3
};

// --- The module ----------------------------------------------------------------------------------

// Registers qsquare_heap_info, builds the level of detail's thresholds; empties the heap.
void Open();
// Deletes every heap block; no mesh afterwards.
void Clear();
// The same as Clear, at shut-down, and the terrain drawing's detail texture goes.
void Close();

// The root node, null when no mesh is loaded.
qsquare* GetRoot();
// The root's record: level 15 at (-32768, -32768), corner heights 0, square the root.
const qcorner& GetRootCorner();
// Takes a zeroed root node from the heap and points the root record at it.
qsquare* NewRoot();

// --- Nodes -------------------------------------------------------------------------------------------

// An error e >= 0 in world units as a byte: ln(e + 1) * 23.734657, nearest (ties to even), 0..255.
uint8_t ErrorByte(float error);
// The vertical scale from a height difference in mesh units to an error.
constexpr float VerticalErrorScale = 8.0f;

// The record of child i of node (record's square), from the node's corners and heights.
qcorner ChildCorner(const qcorner& record, const qsquare& node, int quadrant);
// Sets the node's minimum and maximum bytes from its five heights and its four corners.
void SetHeightRange(qsquare& node, const uint16_t corner[4]);
// Makes child i of node from the heights interpolated from its corners (truncating), with the
// errors of its own absent children; not static, nothing enabled.
void MakeChildSquare(qsquare& node, const qcorner& record, int quadrant);
// The node of the same level across edge direction, or null (the world's edge, or not there).
qsquare* FindNeighbour(int direction, const qcorner& record);

}  // namespace TerrainMesh
