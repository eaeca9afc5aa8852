// The overlay's movie slots (handles, bumping, stopping) and its chunk renderer table, with fake
// players; drawing is in the gl tests.
#include "overlay/Overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "overlay/FakePlayer.h"

namespace {

using OverlayTest::FakePlayer;
using OverlayTest::PlayerPool;

// Index 1 is where the bump test expects the message just printed.
std::string LastConsoleLine() { return Console::GetLine(1); }

// Opens Lua, the console and the overlay for each test, and closes them in the reverse order. The
// pool is a member, so the players outlive TearDown and Overlay::Close can still release those
// left in a slot.
class OverlaySlots : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::Open();
        Console::Open();
        Overlay::Open();
    }
    void TearDown() override {
        Overlay::Close();
        SetCurrentPlayer(0);
        Console::Close();
        Lua::Close();
    }

    // Gives the overlay the player's own name as the movie's name, which is the name the bump
    // message quotes. The result is the handle that GetPlayer and StopMovie take.
    int Start(FakePlayer* player, float key = 0.0f, int mode = GG_PLAYMODE_LOOP) {
        return Overlay::StartPlayer(player, player->name.c_str(), key, mode);
    }

    PlayerPool pool;
};

TEST_F(OverlaySlots, HandlesCountUpAndFindTheirPlayer) {
    FakePlayer* a = pool.Make("a.ggm");
    FakePlayer* b = pool.Make("b.ggm");
    int first = Start(a, 1.0f, GG_PLAYMODE_TOEND);
    int second = Start(b, 2.0f, GG_PLAYMODE_HANG);
    // Only the step of one is checked: the first handle's own value is left open.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Overlay::GetPlayer(first), a);
    EXPECT_EQ(Overlay::GetPlayer(second), b);
    EXPECT_EQ(a->playMode, GG_PLAYMODE_TOEND) << "the slot's player plays in the mode asked for";
    EXPECT_EQ(b->playMode, GG_PLAYMODE_HANG);
    EXPECT_EQ(Overlay::GetBusySlotCount(), 2);
    // The next handle, not yet given out, must find neither a player nor a movie.
    EXPECT_EQ(Overlay::GetPlayer(second + 1), nullptr);
    EXPECT_EQ(Overlay::GetMovie(second + 1), nullptr);
}

TEST_F(OverlaySlots, TwentyFirstMovieBumpsTheFirstSlot) {
    std::vector<FakePlayer*> players;
    std::vector<int> handles;
    for (int i = 0; i < Overlay::MovieSlotCount; ++i) {
        players.push_back(pool.Make("movie" + std::to_string(i) + ".ggm"));
        handles.push_back(Start(players.back()));
    }
    // The literal 20 pins the slot count, as the loop above would follow any change of
    // MovieSlotCount.
    EXPECT_EQ(Overlay::GetBusySlotCount(), 20);
    FakePlayer* late = pool.Make("late.ggm");
    // With all slots busy this start has to evict a movie. Slot 0 is busy again afterwards, yet
    // its old handle must not lead to the new player.
    int lateHandle = Start(late);
    EXPECT_EQ(LastConsoleLine(), "PlayMovie(\"late.ggm\") caused movie to be bumped.");
    EXPECT_TRUE(players[0]->released()) << "the movie in slot 0 was bumped";
    EXPECT_EQ(Overlay::GetPlayer(handles[0]), nullptr) << "the bumped handle finds nothing";
    EXPECT_EQ(Overlay::GetPlayer(lateHandle), late);
    for (int i = 1; i < Overlay::MovieSlotCount; ++i) {
        EXPECT_FALSE(players[i]->released()) << i;
        EXPECT_EQ(Overlay::GetPlayer(handles[i]), players[i]) << i;
    }
    EXPECT_EQ(Overlay::GetBusySlotCount(), 20);
}

TEST_F(OverlaySlots, StoppingReleasesOnlyThatHandleAndAnUnknownOneDoesNothing) {
    FakePlayer* a = pool.Make("a.ggm");
    FakePlayer* b = pool.Make("b.ggm");
    int ha = Start(a);
    int hb = Start(b);
    // Neither of these handles belongs to a movie, so both must stay busy.
    Overlay::StopMovie(hb + 100);
    Overlay::StopMovie(0);
    EXPECT_EQ(Overlay::GetBusySlotCount(), 2);
    EXPECT_FALSE(a->released());
    EXPECT_FALSE(b->released());
    Overlay::StopMovie(ha);
    EXPECT_TRUE(a->released());
    EXPECT_FALSE(b->released());
    EXPECT_EQ(Overlay::GetPlayer(ha), nullptr);
    Overlay::StopMovie(ha);
    EXPECT_EQ(a->count, 0) << "a stopped handle is not released twice";
}

TEST_F(OverlaySlots, LuaStopWithAnUnknownHandleDoesNothing) {
    FakePlayer* a = pool.Make("a.ggm");
    int handle = Start(a);
    // The same rule through the script binding. The second call passes a number far outside the
    // range of int, which must not end up as the handle of a running movie.
    EXPECT_TRUE(Lua::DoString(("overlay_stop_movie(" + std::to_string(handle + 7) + ")").c_str()));
    EXPECT_TRUE(Lua::DoString("overlay_stop_movie(-1e300)"));
    EXPECT_FALSE(a->released());
    EXPECT_TRUE(Lua::DoString(("overlay_stop_movie(" + std::to_string(handle) + ")").c_str()));
    EXPECT_TRUE(a->released());
}

TEST_F(OverlaySlots, CloseReleasesEveryMovieAndThePendingTime) {
    FakePlayer* a = pool.Make("a.ggm");
    FakePlayer* b = pool.Make("b.ggm");
    Start(a);
    Start(b);
    // Two steps of 16 give 32 of pending time and one chunk goes into the queue, so the zeros
    // expected after Clear differ from the state before it.
    InputSample sample{};
    sample.step = 16;
    Overlay::Update(sample);
    Overlay::Update(sample);
    EXPECT_EQ(Overlay::GetPendingTime(), 32);
    Overlay::AllocChunk(44, 0);
    Overlay::Clear();
    EXPECT_TRUE(a->released());
    EXPECT_TRUE(b->released());
    EXPECT_EQ(Overlay::GetBusySlotCount(), 0);
    EXPECT_EQ(Overlay::GetPendingTime(), 0);
    EXPECT_EQ(Overlay::GetQueueFill(), 0);
}

TEST_F(OverlaySlots, AMovieThatDoesNotLoadChangesNoSlotAndResumesInput) {
    // The slots are filled first because with a free one nothing would need bumping, and a slot
    // given up before the load failed would go unnoticed.
    std::vector<FakePlayer*> players;
    for (int i = 0; i < Overlay::MovieSlotCount; ++i) {
        players.push_back(pool.Make("movie.ggm"));
        Start(players.back());
    }
    // Compared before and after the throw: a pause taken for loading has to be undone on the
    // failing path too.
    int pauses = GameLoop::GetInputPauseCount();
    EXPECT_THROW(Overlay::PlayMovie("missing.ggm", 0.0f, GG_PLAYMODE_LOOP), Error);
    EXPECT_EQ(GameLoop::GetInputPauseCount(), pauses);
    for (FakePlayer* player : players) EXPECT_FALSE(player->released()) << "nothing was bumped";
}

TEST(OverlayRenderers, OnlyTypesZeroAndOneRegisterAndEachOnce) {
    Lua::Open();
    Overlay::Open();
    auto renderer = [](const OverlayChunk*) {};
    struct Case {
        int type;
        const char* message;
    };
    // The nearest values on either side of the legal types 0 and 1.
    const Case illegal[] = {
        {-1, "Overlay::RegisterChunkRenderer() - illegal chunk type -1"},
        {2, "Overlay::RegisterChunkRenderer() - illegal chunk type 2"},
    };
    for (const Case& c : illegal) {
        try {
            Overlay::RegisterChunkRenderer(c.type, renderer);
            // Reached only when the call did not throw. It is a non-fatal failure, so the loop
            // still tries the other type.
            ADD_FAILURE() << "type " << c.type << " was taken";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), c.message);
        }
    }
    Overlay::RegisterChunkRenderer(1, renderer);
    try {
        Overlay::RegisterChunkRenderer(1, renderer);
        ADD_FAILURE() << "registered twice";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Overlay::RegisterChunkRenderer() - type 1 already registered.");
    }
    // Opened again without a Close between, so it must be Open itself that frees type 1.
    Overlay::Open();
    EXPECT_NO_THROW(Overlay::RegisterChunkRenderer(1, renderer)) << "Open empties the table";
    Overlay::Close();
    Lua::Close();
}

}  // namespace
