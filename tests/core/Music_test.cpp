#include "core/Music.h"

#include "core/Config.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Sound.h"
#include "support/DiskAudio.h"
#include "support/ProgramDirectory.h"
#include "support/TestEnvironment.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TestEnvironment::DiskAudio;
using TestEnvironment::ProgramDirectory;
using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

namespace {

InputSample Sample(int time, int step) {
    InputSample sample{};
    sample.time = time;
    sample.step = step;
    sample.stepSeconds = step * 0.001f;
    return sample;
}

// The music module, with the sound module closed unless a test opens it, in a working directory
// of its own, at a sample clock the test moves on.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::SetBool("Music", true);
        Config::SetFloat("CDAudioVolume", 70);
        Config::SetString("TestCDAIndex", nullptr);
        Input::FlushEvents();
    }
    void TearDown() override {
        Music::Close();
        Sound::Close();
        audio.reset();
    }

    // Opens the sound module on the disk driver with music of the given kind (3 names no files,
    // so every track is missing), then the music module.
    void OpenWithSound(int kind) {
        audio = std::make_unique<DiskAudio>();
        Config::SetBool("Sound", true);
        Config::SetString("MasterVolume", nullptr);
        Config::SetFloat("CDAudioFiles", static_cast<float>(kind));
        Sound::Open();
        ASSERT_TRUE(Sound::IsOpen());
        Music::Open();
    }

    // Ticks for ms milliseconds in steps of step, from the clock's current time.
    void Run(int ms, int step = 100) {
        for (int done = 0; done < ms; done += step) Music::Tick(Sample(now += step, step));
    }
    // One tick whose event window holds a press and release of code.
    void Press(int code) {
        Input::SetButton(code, 1, true);
        Input::SetButton(code, 0, false);
        Input::NextEventWindow();
        Music::Tick(Sample(now += 10, 10));
        Input::NextEventWindow();
    }
    // The tracks of n PlayNext calls.
    std::vector<int> PlayNextTimes(int n) {
        std::vector<int> tracks;
        for (int i = 0; i < n; ++i) {
            Music::PlayNext();
            tracks.push_back(Music::GetCurrentTrack());
        }
        return tracks;
    }
    TempDir dir;
    ScopedChdir inside{dir.Path()};
    std::unique_ptr<DiskAudio> audio;
    int now = 0;
};

TEST_F(MusicTest, OrderIsAPermutationThatRepeatsAfterEveryTrack) {
    Music::Open();
    ASSERT_EQ(Music::GetTrackCount(), Sound::MusicTrackCount);
    EXPECT_EQ(Music::GetCurrentTrack(), 0);
    std::vector<int> first = PlayNextTimes(14);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 14; ++i) EXPECT_EQ(sorted[i], i + 1);
    EXPECT_EQ(PlayNextTimes(14), first);
}

TEST_F(MusicTest, PreviousWrapsFromTheFirstTrackToTheLast) {
    Music::Open();
    std::vector<int> order = PlayNextTimes(14);
    Music::PlayNext();
    ASSERT_EQ(Music::GetCurrentTrack(), order[0]);
    Music::PlayPrevious();
    EXPECT_EQ(Music::GetCurrentTrack(), order[13]);
    Music::PlayPrevious();
    EXPECT_EQ(Music::GetCurrentTrack(), order[12]);
}

TEST_F(MusicTest, KeysShowTheCaptionAndChangeTrack) {
    OpenWithSound(3);  // keys count only while the sound module answers
    std::vector<int> order = PlayNextTimes(14);

    Press(ButtonF4);
    EXPECT_EQ(Music::GetCurrentTrack(), order[0]);
    Press(ButtonF4);
    EXPECT_EQ(Music::GetCurrentTrack(), order[1]);
    Press(ButtonF3);
    EXPECT_EQ(Music::GetCurrentTrack(), order[0]);
    Press(ButtonF3);
    EXPECT_EQ(Music::GetCurrentTrack(), order[13]) << "F3 at the first track wraps to the last";

    Run(8000);
    EXPECT_EQ(Music::GetCaptionTime(), 0);
    Press(ButtonF2);
    EXPECT_EQ(Music::GetCaptionTime(), Music::CaptionMs);
    EXPECT_EQ(Music::GetCurrentTrack(), order[13]);
}

TEST_F(MusicTest, CaptionKeyBeforeTheFirstTrackShowsNothing) {
    OpenWithSound(3);
    Press(ButtonF2);
    EXPECT_EQ(Music::GetCaptionTime(), 0);
    EXPECT_EQ(Music::GetCurrentCaption(), nullptr);
}

TEST_F(MusicTest, CaptionTimerCountsDownFromEachTrack) {
    Music::Open();
    Music::PlayNext();
    EXPECT_EQ(Music::GetCaptionTime(), 8000);
    Run(500);
    EXPECT_EQ(Music::GetCaptionTime(), 7500);
    Run(9000);
    EXPECT_EQ(Music::GetCaptionTime(), 0);
}

TEST_F(MusicTest, RampsReachTheirLevelsIn1500Ms) {
    Music::Open();
    ASSERT_EQ(Music::GetLevel(), Music::Silent);
    EXPECT_EQ(Music::GetFullVolume(), 178);
    EXPECT_EQ(Music::GetLoweredVolume(), 145);

    Music::RampToLow();
    Run(750, 50);
    EXPECT_EQ(Music::GetVolume(), 72);
    Run(700, 50);
    EXPECT_LT(Music::GetVolume(), 145);
    Run(50, 50);
    EXPECT_EQ(Music::GetVolume(), 145);

    Music::RampToFull();
    Run(1500);
    EXPECT_EQ(Music::GetVolume(), 178);
    Music::RampToSilence();
    Run(1400, 200);
    EXPECT_GT(Music::GetVolume(), 0);
    Run(200, 200);
    EXPECT_EQ(Music::GetVolume(), 0);
}

TEST_F(MusicTest, SecondRampToTheSameLevelStartsNoNewRamp) {
    Music::Open();
    Music::RampToLow();
    Run(750, 50);
    Music::RampToLow();
    Run(50, 50);
    EXPECT_EQ(Music::GetVolume(), 77) << "still halfway up the first ramp";
    Run(700, 50);
    EXPECT_EQ(Music::GetVolume(), 145) << "the first ramp finished on time";
}

TEST_F(MusicTest, SetVolumeMovesOnlyALevelThatIsPlaying) {
    Music::Open();
    Music::SetVolume(200);
    Run(100);
    EXPECT_EQ(Music::GetVolume(), 0) << "silent stays silent";
    Music::RampToLow();
    Run(1500);
    EXPECT_EQ(Music::GetVolume(), 164);
    Music::SetVolume(255);
    Run(50, 10);
    EXPECT_EQ(Music::GetVolume(), 209);
    Music::SetVolume(1000);
    EXPECT_EQ(Music::GetFullVolume(), 255);
}

TEST_F(MusicTest, LevelsComeFromTheVolumeSettingClamped) {
    const struct {
        float percent;
        int full;
        int lowered;
    } table[] = {{100, 255, 209}, {70, 178, 145}, {40, 102, 83}, {0, 0, 0}, {150, 255, 209}, {-10, 0, 0}};
    for (const auto& row : table) {
        Config::SetFloat("CDAudioVolume", row.percent);
        Music::Open();
        EXPECT_EQ(Music::GetFullVolume(), row.full) << row.percent << "%";
        EXPECT_EQ(Music::GetLoweredVolume(), row.lowered) << row.percent << "%";
    }
}

// The ramps reach SDL_mixer's music volume, scaled to its range.
TEST_F(MusicTest, RampsSetTheMixersMusicVolume) {
    OpenWithSound(0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "the music starts silent";
    Music::RampToLow();
    Run(1500);
    EXPECT_EQ(Mix_VolumeMusic(-1), 145 * 128 / 255);
}

// With every track missing, each poll a second apart moves on to the next one.
TEST_F(MusicTest, PollMovesOnFromAMissingTrackEverySecond) {
    OpenWithSound(3);
    Run(3000);
    EXPECT_EQ(Music::GetCurrentTrack(), 0) << "silent: nothing starts";
    Music::RampToLow();
    Run(1100);
    int first = Music::GetCurrentTrack();
    EXPECT_NE(first, 0);
    Run(1100);
    EXPECT_NE(Music::GetCurrentTrack(), first);
}

// Against the mixer with the generated tracks: the first track starts about a second after
// the music leaves silence, and the next follows a second after it ends.
TEST_F(MusicTest, PollStartsTracksAndTheNextAfterOneEnds) {
    ProgramDirectory program(ProgramDirectory::RunnableTree);
    OpenWithSound(0);
    Music::PlayNext();
    while (Music::GetCurrentTrack() > 6) Music::PlayNext();  // six tracks are generated
    int wanted = Music::GetCurrentTrack();
    ASSERT_EQ(Sound::MusicState(), Sound::MusicPlaying);
    Music::RampToLow();
    Run(1100);  // a poll sees it playing
    for (int waited = 0; waited < 60000 && Sound::MusicState() == Sound::MusicPlaying; waited += 5) SDL_Delay(5);
    ASSERT_EQ(Sound::MusicState(), Sound::MusicStopped);
    Run(1100);
    EXPECT_NE(Music::GetCurrentTrack(), wanted) << "the next track follows";
}

TEST_F(MusicTest, SoundClosedIgnoresTheKeys) {
    Music::Open();
    Run(1100);  // the poll finds no music
    Press(ButtonF4);
    EXPECT_EQ(Music::GetCurrentTrack(), 0);
}

TEST_F(MusicTest, MusicOffDoesNothing) {
    Config::SetBool("Music", false);
    Music::Open();
    EXPECT_FALSE(Music::IsOpen());
    Music::PlayNext();
    Music::RampToFull();
    Run(2000);
    EXPECT_EQ(Music::GetCurrentTrack(), 0);
    EXPECT_EQ(Music::GetVolume(), 0);
}

TEST_F(MusicTest, LuaCanPlayTheNextTrack) {
    Music::Open();
    ASSERT_TRUE(Lua::DoString("music_play_next()"));
    EXPECT_NE(Music::GetCurrentTrack(), 0);
    EXPECT_EQ(Music::GetCaptionTime(), 8000);
}

// Records in track order, each of up to four lines: a blank line ends one early, blank lines
// before a record are passed over, overlong lines are cut and the end of the file ends the list.
TEST_F(MusicTest, CaptionsReadFromTheIndex) {
    std::string longTitle(60, 'x');
    dir.Write("captions.txt",
              "\n\r\nOne\nSub one\nThird one\nFourth one\n"
              "Two\nSub two\n\n" +
                  longTitle + "\n\n\n\nFour\r\nSub four\r\n\nFive");
    Config::SetString("TestCDAIndex", dir.File("captions.txt").c_str());
    Music::Open();
    const struct {
        int track;
        const char* lines[4];
    } table[] = {{1, {"One", "Sub one", "Third one", "Fourth one"}},
                 {2, {"Two", "Sub two", "", ""}},
                 {3, {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", "", ""}},
                 {4, {"Four", "Sub four", "", ""}},
                 {5, {"Five", "", "", ""}},
                 {6, {"", "", "", ""}}};
    for (const auto& row : table) {
        const Music::Caption& caption = Music::GetTrackCaption(row.track);
        EXPECT_STREQ(caption.title, row.lines[0]) << "track " << row.track;
        EXPECT_STREQ(caption.second, row.lines[1]) << "track " << row.track;
        EXPECT_STREQ(caption.third, row.lines[2]) << "track " << row.track;
        EXPECT_STREQ(caption.fourth, row.lines[3]) << "track " << row.track;
    }
    Music::PlayNext();
    ASSERT_NE(Music::GetCurrentCaption(), nullptr);
    EXPECT_EQ(Music::GetCurrentCaption(), &Music::GetTrackCaption(Music::GetCurrentTrack()));
}

TEST_F(MusicTest, EndlessIndexIsReadOnlyInPart) {
    Config::SetString("TestCDAIndex", "/dev/zero");
    Music::Open();  // returns: the index is read no further than any index could reach
    EXPECT_STREQ(Music::GetTrackCaption(1).title, "");
}

TEST_F(MusicTest, CaptionsComeFromTheWorkingDirectoryAndMayBeMissing) {
    Music::Open();
    EXPECT_STREQ(Music::GetTrackCaption(1).title, "");
    dir.Write("cdaindex.txt", "Here\nand there\n");
    Music::Open();
    EXPECT_STREQ(Music::GetTrackCaption(1).title, "Here");
    EXPECT_STREQ(Music::GetTrackCaption(1).second, "and there");
}

// The captions shipped in data/ name every generated track.
TEST(MusicData, IndexHasACaptionForEachGeneratedTrack) {
    ScopedChdir inside(TestEnvironment::BuildDir() + "/data");
    Config::SetBool("Music", true);
    Config::SetString("TestCDAIndex", nullptr);
    Music::Open();
    for (int track = 1; track <= 6; ++track) {
        EXPECT_STRNE(Music::GetTrackCaption(track).title, "") << "track " << track;
        EXPECT_STRNE(Music::GetTrackCaption(track).second, "") << "track " << track;
    }
    EXPECT_STREQ(Music::GetTrackCaption(7).title, "");
    Music::Close();
}

}  // namespace
