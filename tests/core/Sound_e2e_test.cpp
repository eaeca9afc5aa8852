// The real program with sound on and off, its audio going to SDL's disk driver.
#include "core/Timer.h"
#include "support/GameRunner.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using TestEnvironment::GameRunner;

const double BytesPerSecond = 44100 * 2 * 2;  // 16-bit stereo

// Sends the game's audio to the disk driver, writing audio.raw in its tree at about real time:
// 23 ms a buffer of 1024 frames.
void UseDiskAudio(GameRunner& game) {
    const std::pair<const char*, std::string> settings[] = {
        {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", game.File("audio.raw")}, {"SDL_DISKAUDIODELAY", "23"}};
    for (const auto& [name, value] : settings) {
        game.SetEnv(name, value);
        setenv(name, value.c_str(), 1);  // and in what the game inherits, whichever entry it reads
    }
}

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

TEST(SoundEndToEnd, StreamsToTheAudioDeviceAtTheMixingRate) {
    GameRunner game;
    UseDiskAudio(game);
    game.Start({"Fullscreen=0", "Sound=1"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    std::string file = game.File("audio.raw");
    for (int waited = 0; waited < 5000 && FileSize(file) <= 0; waited += 20) Timer::Sleep(20);
    ASSERT_GT(FileSize(file), 0) << "no audio was streamed:\n" << game.Output();

    Timer::Sleep(500);  // past start-up
    long before = FileSize(file);
    int start = Timer::GetTicks();
    Timer::Sleep(3000);
    long after = FileSize(file);
    double seconds = (Timer::GetTicks() - start) / 1000.0;
    ASSERT_TRUE(game.IsRunning()) << game.Output();
    EXPECT_NEAR((after - before) / seconds, BytesPerSecond, BytesPerSecond / 4) << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
}

TEST(SoundEndToEnd, SoundOffOpensNoAudio) {
    GameRunner game;
    UseDiskAudio(game);
    game.Start({"Fullscreen=0", "Sound=0"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    Timer::Sleep(1500);
    EXPECT_FALSE(game.FileExists("audio.raw")) << "the audio device was opened";
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
}

}  // namespace
