/*
 * Hands out mesh nodes by index from blocks that never move, so a node's address holds until the
 * node is released or the heap emptied. NewSquare pops the free list's head and ReleaseSquare
 * pushes onto it, both through Square, which turns an index into an address. The block table, the
 * list head and the two counts are shared state that EmptyHeap resets together, so indices taken
 * earlier must not be used afterwards.
 */
#include "terrain/TerrainMeshHeap.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "overlay/Text.h"

namespace TerrainMesh {
namespace {

struct HeapBlock {
    uint32_t firstGuard;
    qsquare squares[SquaresPerBlock];
    uint32_t lastGuard;
    // Padding to the full size: 4 + 2777 * 36 + 4 + 20 = 100000.
    unsigned char unused[20];
};
static_assert(sizeof(HeapBlock) == HeapBlockBytes, "a heap block is 100000 bytes");
static_assert(offsetof(HeapBlock, squares) == 4, "the first node follows the first guard");

// An index names block b's node k as (b << 12) | (k + 1), so 0 stays free for "none" and finding a
// node takes a shift and a mask.
constexpr int BlockShift = 12;
constexpr SquareIndex SlotMask = (1u << BlockShift) - 1;
static_assert(SquaresPerBlock < (1 << BlockShift), "a block's slots fit below the block bits");

HeapBlock* blocks[MaxHeapBlocks] = {};
int blockCount = 0;
SquareIndex freeHead = NoSquare;
int squareCount = 0;

// Node 5 of block 2 becomes (2 << 12) | 6 = 8198; Square gets back 8198 >> 12 = 2 and (8198 &
// 4095) - 1 = 5.
SquareIndex IndexOf(int block, int slot) { return (static_cast<SquareIndex>(block) << BlockShift) | (slot + 1); }

void AddBlock() {
    // Checked before anything changes, so a full heap throws with its state intact.
    if (blockCount >= MaxHeapBlocks) throw Error("TerrainMesh::qsquare::new() -- heap is full.");
    HeapBlock* block = new HeapBlock;
    block->firstGuard = GuardWord;
    block->lastGuard = GuardWord;
    const int number = blockCount;
    blocks[blockCount++] = block;
    // The lowest node becomes the head; each links to the next higher one, the last to the old head.
    for (int k = 0; k < SquaresPerBlock; ++k) {
        block->squares[k].child[0] = k + 1 < SquaresPerBlock ? IndexOf(number, k + 1) : freeHead;
    }
    freeHead = IndexOf(number, 0);
}

}  // namespace

SquareIndex NewSquare() {
    if (freeHead == NoSquare) AddBlock();
    const SquareIndex index = freeHead;
    qsquare* square = Square(index);
    // The link lives in child[0], so it must be read before the node is cleared.
    freeHead = square->child[0];
    *square = qsquare{};
    ++squareCount;
    return index;
}

void ReleaseSquare(SquareIndex index) {
    // The link overwrites child[0]. The index must be in use: a second release would link the node
    // to itself.
    Square(index)->child[0] = freeHead;
    freeHead = index;
    --squareCount;
}

qsquare* Square(SquareIndex index) {
    if (index == NoSquare) return nullptr;
    return &blocks[index >> BlockShift]->squares[(index & SlotMask) - 1];
}

int GetSquareCount() { return squareCount; }

void EmptyHeap() {
    for (int i = 0; i < blockCount; ++i) {
        delete blocks[i];
        blocks[i] = nullptr;
    }
    blockCount = 0;
    freeHead = NoSquare;
    squareCount = 0;
}

int GetHeapBlockCount() { return blockCount; }

unsigned char* GetHeapBlock(int block) { return reinterpret_cast<unsigned char*>(blocks[block]); }

void CheckHeap() {
    for (int i = 0; i < blockCount; ++i) {
        const HeapBlock* block = blocks[i];
        if (block->firstGuard == GuardWord && block->lastGuard == GuardWord) continue;
        char text[40];
        snprintf(text, sizeof text, "%d: x%X x%X", i, block->firstGuard, block->lastGuard);
        Text::Draw(630, 200, Text::FixedFont, Text::AlignRight, text, 0xFFFFFFFF);
    }
}

void PrintHeapInfo() {
    Console::Printf("HeapBlockCount = %d, MQHBLOCKS = %d\n", blockCount, MaxHeapBlocks);
    Console::Printf("SquareCount = %d, QHBSIZE = %d\n", squareCount, HeapBlockBytes);
    Console::Printf("sizeof(qsquare) = %d\n", static_cast<int>(sizeof(qsquare)));
}

}  // namespace TerrainMesh
