// The surface node texture cache in the open game loop, on the fixture mountain (its surface
// types loaded, no coverage): keys and their rounding, the build limit's climb, claims per view,
// the full probe window, eviction by age, flushes that recycle texture objects, "hash_keys.txt".
//
// Views here are numbered at most 100 but for the hash keys' test, so only that one can meet the
// condition for writing the file, which a run meets once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/InputThread.h"
#include "core/Lua.h"
#include "core/Texture.h"
#include "support/MountainView.h"
#include "terrain/Surface.h"
#include "terrain/SurfaceCache.h"

namespace {

using TestWindow::MountainView;

struct Served {
    Render::Texture* texture;
    int x, z, level;
};

Served Request(int x, int z, int level, int view) {
    Render::Texture* texture = Surface::GetNodeTexture(x, z, level, view);
    return {texture, x, z, level};
}

class SurfaceCache : public MountainView {
protected:
    void SetUp() override {
        MountainView::SetUp();
        Config::SetInt("SurfaceNodeBuildLimit", 10000);
        // Seen last: view 0, so each test's view 1 is a new one. Then no textures at all, in
        // entries or on the reuse stack.
        Request(0, 0, 16, 0);
        Surface::Close();
    }
    void TearDown() override {
        Config::SetInt("SurfaceNodeBuildLimit", 4);
        MountainView::TearDown();
    }

    // Keys of level 4 that no two share, spread over the world.
    static Served Key(int i, int view) { return Request(16 * (i % 2048), 16 * (i / 2048) * 97 + 4096, 4, view); }
};

TEST_F(SurfaceCache, HashKeysAreWrittenOnceAfterTheFirstViewPastOneHundredThatBuiltNothing) {
    std::remove("hash_keys.txt");
    Request(1600, 3200, 5, 1);
    Request(0, 0, 16, 1);
    for (int view = 2; view <= 101; ++view) Request(1600, 3200, 5, view);
    EXPECT_FALSE(std::ifstream("hash_keys.txt").good()) << "not before the view after view 100";
    Request(1600, 3200, 5, 102);
    std::ifstream written("hash_keys.txt");
    ASSERT_TRUE(written.good());
    std::stringstream text;
    text << written.rdbuf();
    std::set<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.insert(line);
    EXPECT_EQ(lines, (std::set<std::string>{"1600 3200 5", "0 0 16"}));

    std::remove("hash_keys.txt");
    Request(1632, 3200, 5, 150);
    for (int view = 151; view <= 300; ++view) Request(1600, 3200, 5, view);
    EXPECT_FALSE(std::ifstream("hash_keys.txt").good()) << "once in a run";
}

TEST_F(SurfaceCache, ALevelBelowFourIsServedAsLevelFourOnItsGridAndTheCallerSeesIt) {
    const Served served = Request(100, 200, 2, 1);
    ASSERT_NE(served.texture, nullptr);
    EXPECT_EQ(served.x, 96);
    EXPECT_EQ(served.z, 192);
    EXPECT_EQ(served.level, 4);
    EXPECT_EQ(served.texture->GetWidth(), 64);
    EXPECT_EQ(served.texture->GetHeight(), 64);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 1);
    EXPECT_EQ(Surface::GetActiveNodeCount(), 1);
    EXPECT_EQ(Surface::GetCacheTexelCount(), served.texture->GetTexelCount());
}

TEST_F(SurfaceCache, ANodeIsClaimedOncePerViewAndFoundAgainInLaterViews) {
    const Served first = Request(512, 1024, 6, 1);
    const Served again = Request(512, 1024, 6, 1);
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 1);
    const Served later = Request(512, 1024, 6, 2);
    EXPECT_EQ(later.texture, first.texture);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 0) << "the count is the view's";
    EXPECT_EQ(Surface::GetActiveNodeCount(), 1);
}

TEST_F(SurfaceCache, OnceTheBuildLimitIsSpentRequestsClimbAtMostThreeLevels) {
    Config::SetInt("SurfaceNodeBuildLimit", 0);
    const Served climbed = Request(1000, 3000, 6, 1);  // read at the view's start
    EXPECT_EQ(climbed.level, 9) << "the fourth round claims instead of climbing";
    EXPECT_EQ(climbed.x, 512);
    EXPECT_EQ(climbed.z, 2560);
    EXPECT_NE(climbed.texture, nullptr);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 1);

    // With the limit at 1 the view's second new node climbs too, and a third finds that one.
    Config::SetInt("SurfaceNodeBuildLimit", 1);
    const Served built = Request(1024, 2048, 7, 2);
    EXPECT_EQ(built.level, 7);
    const Served climbedToo = Request(1152, 2048, 7, 2);
    EXPECT_EQ(climbedToo.level, 10);
    EXPECT_EQ(climbedToo.x, 1024);
    EXPECT_EQ(climbedToo.z, 2048);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 2);
    const Served found = Request(1280, 2048, 8, 2);
    EXPECT_EQ(found.texture, climbedToo.texture) << "two levels up, there already";
    EXPECT_EQ(found.level, 10);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 2);
}

TEST_F(SurfaceCache, AFullProbeWindowGivesItsLastSlotToTheKeyAndCountsAThrash) {
    // Sixteen keys of one home slot: x / 16 + 97 z / 16 the same.
    auto sameHome = [](int j, int view) { return Request(16 * (1940 - 97 * j), 16 * j, 4, view); };
    std::vector<Render::Texture*> textures;
    for (int j = 0; j < 15; ++j) textures.push_back(sameHome(j, 1).texture);
    const int thrashes = Surface::GetThrashCount();
    const Served sixteenth = sameHome(15, 1);
    EXPECT_EQ(Surface::GetThrashCount(), thrashes + 1);
    EXPECT_EQ(sixteenth.texture, textures[0]) << "the first key took the window's last slot, recycled now";
    EXPECT_EQ(Surface::GetActiveNodeCount(), 15);

    Request(0, 0, 16, 2);  // another view
    sameHome(15, 3);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 0) << "kept in its own window";
    for (int j = 1; j < 15; ++j) EXPECT_EQ(sameHome(j, 3).texture, textures[j]) << j;
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 0);
    EXPECT_EQ(Surface::GetThrashCount(), thrashes + 1);
}

TEST_F(SurfaceCache, AboveSevenHundredAndThirtyTwoLiveTexturesTheOldestAreEvictedDownTo696) {
    // 20 textures last used 60 views ago, 30 used 45 views ago, 683 used 5 views ago.
    int next = 0;
    auto fill = [&next](int count, int view) {
        for (int i = 0; i < count; ++i) Key(next++, view);
    };
    fill(20, 10);
    fill(30, 25);
    fill(683, 65);
    ASSERT_EQ(Surface::GetActiveNodeCount(), 733);
    const int evicted = Surface::GetEvictionCount();
    Key(next++, 70);
    EXPECT_EQ(Surface::GetEvictionCount(), evicted + 37);
    EXPECT_EQ(Surface::GetActiveNodeCount(), 697);
    for (int i = 50; i < 733; ++i) Key(i, 70);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 1) << "the youngest stay";
    int kept = 0;
    for (int i = 20; i < 50; ++i) {
        const int before = Surface::GetNodesBuiltCount();
        Key(i, 70);
        kept += Surface::GetNodesBuiltCount() == before;
    }
    EXPECT_EQ(kept, 13) << "those older than 50 views went first, then 17 older than 40";
}

// A flush empties every entry and its texture objects wait to be filled again.
void ExpectRebuiltFromTheSameTexture(const char* what, void (*flush)()) {
    SCOPED_TRACE(what);
    const Served before = Request(2048, 4096, 8, 1);
    const int texels = Surface::GetCacheTexelCount();
    flush();
    EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
    EXPECT_EQ(Surface::GetCacheTexelCount(), texels) << "the texture still exists";
    const Served after = Request(2048, 4096, 8, 2);
    EXPECT_EQ(Surface::GetNodesBuiltCount(), 1) << "built again";
    EXPECT_EQ(after.texture, before.texture) << "from the reuse stack";
    EXPECT_EQ(Surface::GetCacheTexelCount(), texels);
    Surface::FlushNodeTextures();
}

TEST_F(SurfaceCache, ShadeTableResetLightmapRebuildAndTheDebugKeyRebuildNodesFromTheirTextureObjects) {
    ExpectRebuiltFromTheSameTexture("shadetable_reset", [] { Lua::DoString("shadetable_reset()"); });
    ExpectRebuiltFromTheSameTexture("terrain_rebuild_lightmaps", [] { Lua::DoString("terrain_rebuild_lightmaps()"); });
    ExpectRebuiltFromTheSameTexture("Ctrl+F4", [] {
        Config::SetInt("F4Pressed", 1);
        Surface::Update(InputSample{});
        Config::SetInt("F4Pressed", 0);
    });
    ExpectRebuiltFromTheSameTexture("the mountain's clear", Surface::Clear);
}

TEST_F(SurfaceCache, CloseDeletesEveryTexture) {
    Request(0, 0, 16, 1);
    Surface::FlushNodeTextures();
    Request(4096, 4096, 10, 2);
    Request(8192, 4096, 10, 2);
    EXPECT_GT(Surface::GetCacheTexelCount(), 0);
    Surface::Close();
    EXPECT_EQ(Surface::GetCacheTexelCount(), 0);
    EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
}

}  // namespace
