#pragma once
// The terrain mesh's node heap: blocks of 100000 bytes, each a guard word, 2777 nodes of 36 bytes
// and a second guard word, at most 335 of them; a free list through the nodes' first child; no
// call to the general allocator but for a new block. Blocks stay until the heap is emptied.

#include <cstdint>

#include "terrain/TerrainMesh.h"

namespace TerrainMesh {

constexpr int HeapBlockBytes = 100000;  // QHBSIZE
constexpr int SquaresPerBlock = 2777;
constexpr int MaxHeapBlocks = 335;      // MQHBLOCKS
constexpr uint32_t GuardWord = 0xDEADBEEF;

// A zeroed node from the heap: the free list's head, after a new block of 2777 nodes when the list
// is empty. Throws "TerrainMesh::qsquare::new() -- heap is full." when 335 blocks are in use.
SquareIndex NewSquare();
// Gives one node back (its children are not touched); it is the next one NewSquare takes.
void ReleaseSquare(SquareIndex index);
// The node of an index; null for NoSquare. The index must come from NewSquare since the last EmptyHeap.
qsquare* Square(SquareIndex index);
// Nodes taken and not yet given back ("total nodes").
int GetSquareCount();
// Deletes every block: no nodes, an empty free list.
void EmptyHeap();

// Blocks in use, and the bytes of block i (0 <= i < GetHeapBlockCount()), for the guard check's tests.
int GetHeapBlockCount();
unsigned char* GetHeapBlock(int block);
// Queues "block: xFIRST xLAST" in white at (630, 200), right-aligned, for each block whose guard
// words are not both 0xDEADBEEF; nothing is repaired.
void CheckHeap();
// The three console lines of qsquare_heap_info: block counts, node counts, the node's size.
void PrintHeapInfo();

}  // namespace TerrainMesh
