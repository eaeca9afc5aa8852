// The terrain mesh's node heap: where nodes sit in a block, the free list, the limit of 335 blocks,
// the guard check's report and qsquare_heap_info.
#include "terrain/TerrainMeshHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"
#include "terrain/TerrainMesh.h"

namespace {

using TerrainMesh::SquareIndex;

// Takes and releases nodes through TerrainMesh and checks the heap's memory, counts and messages
// directly. A block is laid out as a guard word, SquaresPerBlock nodes of 36 bytes and a second
// guard word, and the tests compute addresses from that. The heap is global, so the fixture clears
// it before and after each test. The guard check reports through the overlay queue, and the heap
// information through the Lua console.
class TerrainMeshHeap : public ::testing::Test {
protected:
    void SetUp() override { TerrainMesh::Clear(); }
    void TearDown() override { TerrainMesh::Clear(); }

    // The byte offset of a node in heap block 0.
    static long OffsetInFirstBlock(SquareIndex index) {
        // Only meaningful for a node in block 0; subtracting pointers into different blocks has no
        // defined result.
        return reinterpret_cast<unsigned char*>(TerrainMesh::Square(index)) - TerrainMesh::GetHeapBlock(0);
    }
};

TEST_F(TerrainMeshHeap, NodesFollowTheFirstGuardAndAFreedNodeIsTakenFirst) {
    const SquareIndex first = TerrainMesh::NewSquare();
    const SquareIndex second = TerrainMesh::NewSquare();
    // The guard takes bytes 0 to 3, so nodes start at 4, 4 + 36 = 40 and 40 + 36 = 76.
    EXPECT_EQ(OffsetInFirstBlock(first), 4);
    EXPECT_EQ(OffsetInFirstBlock(second), 40);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 2);
    uint32_t guards[2];
    memcpy(&guards[0], TerrainMesh::GetHeapBlock(0), 4);
    memcpy(&guards[1], TerrainMesh::GetHeapBlock(0) + 4 + 36 * TerrainMesh::SquaresPerBlock, 4);
    EXPECT_EQ(guards[0], TerrainMesh::GuardWord);
    EXPECT_EQ(guards[1], TerrainMesh::GuardWord);

    // Leaves a value in the node, so that the zero read after its reuse proves it was cleared.
    TerrainMesh::Square(first)->height[0] = 1234;
    TerrainMesh::ReleaseSquare(first);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 1);
    EXPECT_EQ(TerrainMesh::NewSquare(), first);
    EXPECT_EQ(TerrainMesh::Square(first)->height[0], 0) << "a node comes zeroed";
    EXPECT_EQ(OffsetInFirstBlock(TerrainMesh::NewSquare()), 76) << "then the block's next node";
    EXPECT_EQ(TerrainMesh::Square(TerrainMesh::NoSquare), nullptr);
}

TEST_F(TerrainMeshHeap, IsFullAt335BlocksButItsLastFreeNodeIsStillGiven) {
    const int capacity = TerrainMesh::MaxHeapBlocks * TerrainMesh::SquaresPerBlock;
    // 335 blocks of 2777 nodes.
    ASSERT_EQ(capacity, 930295);
    SquareIndex last = TerrainMesh::NoSquare;
    for (int i = 0; i < capacity; ++i) last = TerrainMesh::NewSquare();
    EXPECT_EQ(TerrainMesh::GetHeapBlockCount(), 335);
    TerrainMesh::ReleaseSquare(last);
    EXPECT_EQ(TerrainMesh::NewSquare(), last) << "one free node left: it succeeds";
    try {
        // The free list is empty again and no further block may be added, so this call has to
        // throw. The count checked afterwards shows that the failed call took nothing.
        TerrainMesh::NewSquare();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "TerrainMesh::qsquare::new() -- heap is full.");
    }
    EXPECT_EQ(TerrainMesh::GetSquareCount(), capacity);
    TerrainMesh::Clear();
    EXPECT_EQ(TerrainMesh::GetHeapBlockCount(), 0);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 0);
}

// The text chunk the guard check queued after the marker: its header words and its text.
struct TextChunkHeader {
    int32_t size, type, x, y, boxWidth, font, alignment;
    uint32_t colour;
};
static_assert(sizeof(TextChunkHeader) == 32, "a text chunk's header is 32 bytes");

struct QueuedText : TextChunkHeader {
    std::string text;
};

QueuedText ChunkAfter(const unsigned char* marker, int markerSize) {
    const unsigned char* chunk = marker + markerSize;
    QueuedText queued;
    // The cast limits the copy to the 32 header bytes; writing over the whole object would destroy
    // its std::string member.
    memcpy(static_cast<TextChunkHeader*>(&queued), chunk, sizeof(TextChunkHeader));
    queued.text = reinterpret_cast<const char*>(chunk + sizeof(TextChunkHeader));
    return queued;
}

TEST_F(TerrainMeshHeap, ADamagedGuardIsQueuedAsTextEveryTimeTheHeapIsChecked) {
    // Two full blocks and one node more, which forces a third block.
    for (int i = 0; i < 2 * TerrainMesh::SquaresPerBlock + 1; ++i) TerrainMesh::NewSquare();
    ASSERT_EQ(TerrainMesh::GetHeapBlockCount(), 3);
    Overlay::Close();
    TerrainMesh::CheckHeap();
    EXPECT_EQ(Overlay::GetQueueFill(), 0) << "intact guards report nothing";

    const uint32_t damage = 0x1234ABCD;
    memcpy(TerrainMesh::GetHeapBlock(2) + 4 + 36 * TerrainMesh::SquaresPerBlock, &damage, 4);
    constexpr int MarkerSize = 8;
    // The marker gives an address inside the queue. The next chunk is laid directly behind it,
    // which is how ChunkAfter finds the report.
    const unsigned char* marker = reinterpret_cast<const unsigned char*>(Overlay::AllocChunk(MarkerSize, 99));
    TerrainMesh::CheckHeap();
    const QueuedText queued = ChunkAfter(marker, MarkerSize);
    EXPECT_EQ(queued.type, Overlay::TextChunk);
    EXPECT_EQ(queued.x, 630);
    EXPECT_EQ(queued.y, 200);
    EXPECT_EQ(queued.font, Text::FixedFont);
    EXPECT_EQ(queued.alignment, Text::AlignRight);
    EXPECT_EQ(queued.colour, 0xFFFFFFFFu);
    // The block's number, then its first guard, still intact, and its second one with the damage.
    EXPECT_EQ(queued.text, "2: xDEADBEEF x1234ABCD");
    const int fill = Overlay::GetQueueFill();
    TerrainMesh::CheckHeap();
    // With a report of R bytes the first fill is 8 + R and the second 8 + 2R, which equals twice
    // the first less one marker.
    EXPECT_EQ(Overlay::GetQueueFill(), 2 * fill - MarkerSize) << "reported again, nothing repaired";
    Overlay::Close();
}

TEST_F(TerrainMeshHeap, HeapInfoPrintsItsThreeLines) {
    Lua::Open();
    TerrainMesh::Open();
    auto lines = [] {
        Console::ClearOutput();
        EXPECT_TRUE(Lua::DoString("qsquare_heap_info()"));
        return std::string(Console::GetLine(3)) + Console::GetLine(2) + Console::GetLine(1);
    };
    EXPECT_EQ(lines(), "HeapBlockCount = 0, MQHBLOCKS = 335\nSquareCount = 0, QHBSIZE = 100000\nsizeof(qsquare) = 36\n");
    TerrainMesh::NewSquare();
    TerrainMesh::NewSquare();
    EXPECT_EQ(lines(), "HeapBlockCount = 1, MQHBLOCKS = 335\nSquareCount = 2, QHBSIZE = 100000\nsizeof(qsquare) = 36\n");
    TerrainMesh::Close();
    Lua::Close();
}

}  // namespace
