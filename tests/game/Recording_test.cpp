// The run recorder: stamps every 50 ms with the carry of late ticks, records that do not fit,
// playback moves and the records found around the position, the cut before a recording goes on,
// every mode transition, and the ".qvr" files: versions read and written, refused files, the
// player's name, the listing by mountain and failed saves.
#include "game/Recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramDirectory.h"

namespace {

using TestEnvironment::ProgramDirectory;

constexpr int MarkKind = 9;  // a kind the recorder does not know: records of tests

// The stamps of the current slot in order, and the kind of every record.
std::vector<int> StampTimes() {
    std::vector<int> times;
    const uint8_t* data = Recording::GetData();
    // A record is a length byte n, a kind byte, n - 1 bytes of payload and n once more, so the
    // next one starts n + 2 bytes on. A stamp has n = 5 and takes 7 bytes.
    for (int p = 0; p < Recording::GetLength(); p += data[p] + 2) {
        if (data[p + 1] != Recording::StampKind) continue;
        uint32_t time = 0;
        Utility::GetU32LE(&time, data, p + 2);
        times.push_back(static_cast<int>(time));
    }
    return times;
}

// Slot 0 empty and current, the recorder off.
void Reset() {
    // Clearing empties the recordings, while score, name and run index are set by hand for each
    // slot. Slot 0 comes last because the slot selected last stays current.
    Recording::Clear();
    Recording::SelectSlot(1);
    Recording::SetScore(0);
    Recording::SetPlayerName("");
    Recording::SetRunIndex(-1);
    Recording::SelectSlot(0);
    Recording::SetScore(0);
    Recording::SetPlayerName("");
    Recording::SetRunIndex(-1);
}

// A recording from game time start (at least 50, so that it begins with a stamp) in ticks of step
// ms until end, each stamp followed by a mark record holding the time since start (u32); the
// recorder left recording.
void RecordTicks(int start, int end, int step) {
    // Entering the mode already writes the stamp for time 0, which is why the first pass of the
    // loop goes without an Update and still finds a sample tick.
    Recording::SetMode(Recording::ModeRecording, start);
    for (int t = start;; t += step) {
        if (t != start) Recording::Update(t);
        // A mark is added just on ticks that wrote a stamp, so it lies directly behind the stamp
        // it belongs to. From 1000 to 1300 in steps of 10 the marks hold 0, 10, 60, 110, 160, 210
        // and 260.
        if (Recording::IsSampleTick())
            Utility::PutU32LE(Recording::AddRecord(4, MarkKind), 0, static_cast<uint32_t>(t - start));
        if (t + step > end) break;
    }
}

// The game time the mark record current holds.
int MarkTime(const uint8_t* mark) {
    // The payload pointer comes from FindRecord and must not be null, so callers assert that
    // first.
    uint32_t time = 0;
    Utility::GetU32LE(&time, mark, 0);
    return static_cast<int>(time);
}

// Recorder state is global, so it is reset on both sides of a test: nothing leaks in from an
// earlier one or out to a later one.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
};

TEST_F(RecorderTest, StampsFollowEvery50MsOfTicksWithTheCarryOfLateOnes) {
    struct Case {
        int step;
        std::vector<int> stamps;  // over the first 200 ms
    };
    // The rows agree with a sum of tick lengths that starts at 49, gives a stamp on reaching 50
    // and carries the rest. In steps of 16, 49 + 16 = 65 stamps 16 and carries 15; three ticks
    // later 15 + 48 = 63 stamps 64 and carries 13.
    const Case cases[] = {
        {16, {0, 16, 64, 112, 160}},
        {10, {0, 10, 60, 110, 160}},
        {50, {0, 50, 100, 150, 200}},
        {70, {0, 70, 140}},  // later than 50 ms every time: the carry stops at 49
    };
    for (const Case& c : cases) {
        Reset();
        Recording::SetMode(Recording::ModeRecording, 1000);
        EXPECT_TRUE(Recording::IsSampleTick()) << "a fresh recording begins with a stamp";
        // The tick at 1000 is left out because SetMode has already stamped it.
        for (int t = 1000 + c.step; t <= 1200; t += c.step) Recording::Update(t);
        EXPECT_EQ(StampTimes(), c.stamps) << "ticks of " << c.step << " ms";
    }
    Reset();
    Recording::SetMode(Recording::ModeRecording, 1000);
    Recording::Update(1016);
    EXPECT_TRUE(Recording::IsSampleTick());
    Recording::Update(1032);
    EXPECT_FALSE(Recording::IsSampleTick()) << "no stamp, no moment for records";
    // The tick at 1100 would be long due for a stamp, so the missing one is down to the mode and
    // not to the interval.
    Recording::SetMode(Recording::ModeStopped, 1040);
    Recording::Update(1100);
    EXPECT_FALSE(Recording::IsSampleTick()) << "stopped: no stamps";
    EXPECT_EQ(StampTimes(), (std::vector<int>{0, 16}));
}

TEST_F(RecorderTest, ARecordThatDoesNotFitIsRefusedAndTheDataStaysAsItWas) {
    Recording::SetMode(Recording::ModeRecording, 1000);  // a stamp of 7 bytes
    // The length byte holds the payload size plus 1, so 254 is the largest payload, and a record
    // takes 3 bytes more than its payload. The loop ends with less than 257 bytes free.
    while (Recording::GetLength() + 254 + 3 <= Recording::BufferSize)
        ASSERT_NE(Recording::AddRecord(254, MarkKind), nullptr);
    const int left = Recording::BufferSize - Recording::GetLength();
    // Both sizes tried below are derived from the room left, and the one that fits needs a payload
    // of at least one byte.
    ASSERT_GT(left, 3);
    // A payload of left - 2 needs left + 1 bytes with its length and kind bytes. The length
    // checked next shows that a refusal writes no part of the record.
    EXPECT_EQ(Recording::AddRecord(left - 2, MarkKind), nullptr) << "one byte too many";
    EXPECT_EQ(Recording::GetLength(), Recording::BufferSize - left);
    const uint8_t* last = Recording::AddRecord(left - 3, MarkKind);
    ASSERT_NE(last, nullptr) << "exactly the room left";
    // The pointer returned is to the payload, two bytes past the old end, behind the length and
    // kind bytes.
    EXPECT_EQ(last, Recording::GetData() + Recording::BufferSize - left + 2);
    EXPECT_EQ(Recording::GetLength(), Recording::BufferSize);
    // A stamp is due by now, but its 7 bytes have no room. Even an empty record, which takes 3
    // bytes, is refused.
    Recording::Update(2000);
    EXPECT_EQ(Recording::GetLength(), Recording::BufferSize) << "a full buffer takes no further stamps";
    EXPECT_EQ(Recording::AddRecord(0, MarkKind), nullptr);
}

TEST_F(RecorderTest, PlaybackMovesWithinTheStampsAndRunsIntoTheEnd) {
    RecordTicks(5000, 6000, 10);  // stamps 0, 10, 60, ... 960
    Recording::SetMode(Recording::ModeStopped, 6000);
    EXPECT_EQ(Recording::GetPlaybackTime(), 960) << "a stopped recording stands at its end";
    EXPECT_TRUE(Recording::IsPlaybackAtEnd());
    struct Case {
        int move;
        int time;
        bool atEnd;
    };
    // The rows build on each other, each move starting where the last one ended: 0, 35, 35 + 700 =
    // 735, 735 - 500 = 235. Moves past either end stop at 0 or at the last stamp, 960, and the end
    // counts as reached at 960 but not at 959.
    const Case cases[] = {
        {-1000000, 0, false},  {35, 35, false},  {700, 735, false}, {-500, 235, false},
        {10000000, 960, true}, {-1, 959, false}, {1, 960, true},    {-960, 0, false},
    };
    for (const Case& c : cases) {
        Recording::AdvancePlayback(c.move);
        EXPECT_EQ(Recording::GetPlaybackTime(), c.time) << "by " << c.move;
        EXPECT_EQ(Recording::IsPlaybackAtEnd(), c.atEnd) << "by " << c.move;
    }
    Recording::SelectSlot(1);
    Recording::AdvancePlayback(500);
    EXPECT_EQ(Recording::GetPlaybackTime(), 0) << "an empty slot does not move";
}

TEST_F(RecorderTest, FindRecordGivesTheRecordsAroundThePlaybackTimeAndTheFractionBetween) {
    RecordTicks(1000, 1300, 10);  // stamps and marks at 0, 10, 60, 110, 160, 210, 260
    Recording::SetMode(Recording::ModeStopped, 1300);
    struct Case {
        int time;
        int current, next;  // mark times
        float fraction;
    };
    // The fraction is the position between the two stamps: at 100 it is (100 - 60) / (110 - 60) =
    // 0.8. On the last stamp there is nothing to go towards, so both records are the same and the
    // fraction is 0.
    const Case cases[] = {
        {0, 0, 10, 0.0f},   {5, 0, 10, 0.5f},     {10, 10, 60, 0.0f},
        {35, 10, 60, 0.5f}, {100, 60, 110, 0.8f}, {260, 260, 260, 0.0f},
    };
    for (const Case& c : cases) {
        // Moves are relative. Rewinding far past the start stops at 0, which makes the second move
        // an absolute position.
        Recording::MovePlaybackTime(-1000000);
        Recording::MovePlaybackTime(c.time);
        const uint8_t *current = nullptr, *next = nullptr;
        float fraction = -1.0f;
        Recording::FindRecord(MarkKind, &current, &next, &fraction);
        ASSERT_NE(current, nullptr) << c.time;
        EXPECT_EQ(MarkTime(current), c.current) << c.time;
        EXPECT_EQ(MarkTime(next), c.next) << c.time;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.time;
    }
    // Spray-like records only after some stamps: after a stamp without one nothing is found, and
    // the next one found skips the stamps without.
    Reset();
    Recording::SetMode(Recording::ModeRecording, 1000);
    // Marks go behind the stamps at 0 and 150, while those at 50 and 100 get none.
    Utility::PutU32LE(Recording::AddRecord(4, MarkKind), 0, 0);
    for (int t : {1050, 1100, 1150}) Recording::Update(t);
    Utility::PutU32LE(Recording::AddRecord(4, MarkKind), 0, 150);
    Recording::SetMode(Recording::ModeStopped, 1200);
    Recording::MovePlaybackTime(-1000000);
    Recording::MovePlaybackTime(30);
    const uint8_t *current = nullptr, *next = nullptr;
    float fraction = 0.0f;
    Recording::FindRecord(MarkKind, &current, &next, &fraction);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(MarkTime(next), 150);
    EXPECT_FLOAT_EQ(fraction, 0.2f) << "30 of the 150 ms to the stamp before the next record";
    // From 30 to 70. The stamp at or before 70 is the one at 50, and the search for the current
    // record does not fall back to the mark at 0.
    Recording::MovePlaybackTime(40);
    // A pointer of the test's own, so that the last check can tell an output left alone from one
    // set to null.
    const uint8_t* untouched = reinterpret_cast<const uint8_t*>("x");
    next = untouched;
    Recording::FindRecord(MarkKind, &current, &next, &fraction);
    EXPECT_EQ(current, nullptr) << "the stamp at 50 has no such record";
    EXPECT_EQ(next, untouched);
}

TEST_F(RecorderTest, TruncateAtCutsAtTheFirstStampFromTheTimeAndTheRecordingGoesOnFromThere) {
    struct Case {
        int time;  // of the game, the recording having started at 1000
        std::vector<int> kept;
    };
    // The cut falls before the first stamp at or after the time: 1060 is 60 into the recording and
    // drops the stamp at 60, while 1061 keeps it. A time before the recording's start leaves
    // nothing.
    const Case cases[] = {{1475, {0, 10, 60, 110, 160, 210, 260, 310, 360, 410, 460}},
                          {1060, {0, 10}},
                          {1061, {0, 10, 60}},
                          {1300, {0, 10, 60, 110, 160, 210, 260}},
                          {500, {}}};
    for (const Case& c : cases) {
        Reset();
        RecordTicks(1000, 2000, 10);  // stamps 0, 10, 60, ... 960
        Recording::SetMode(Recording::ModeStopped, 2000);
        // This puts the position at 460 in each row, yet the stamps kept differ: the cut goes by
        // the time given and not by the playback position.
        Recording::MovePlaybackTime(-500);
        Recording::TruncateAt(c.time, 9000);
        EXPECT_EQ(StampTimes(), c.kept) << c.time;
    }
    Reset();
    RecordTicks(1000, 2000, 10);
    Recording::SetMode(Recording::ModeStopped, 2000);
    Recording::MovePlaybackTime(-600);
    // The second time is the game's time when recording goes on, and SetMode gets the same one.
    // Game time 7000 then stands for 475 in the recording, so the tick at 7010 becomes 485.
    Recording::TruncateAt(1475, 7000);
    Recording::SetMode(Recording::ModeRecording, 7000);
    for (int t = 7010; t <= 7200; t += 10) Recording::Update(t);
    const std::vector<int> stamps = StampTimes();
    // The cut leaves 460 as the last old stamp. Then come 475 from SetMode, 485 from the first
    // tick and one every 50 ms; the next would be 685, past the last tick at 675.
    EXPECT_EQ(std::vector<int>(stamps.end() - 6, stamps.end()), (std::vector<int>{460, 475, 485, 535, 585, 635}))
        << "the continued stamps rise from the cut's time, the first at once";
}

// Where a row of the mode table starts from.
enum class From { Off, OffPlayable, Paused, Stopped, StoppedAtStart, Playing, Recording };

// The states are built along one chain of calls, and each returns as soon as it is reached, so the
// order of the checks matters. The recording has 11 stamps, 0, 10, 60 and so on to 460, and a
// playback stands at 200.
void Arrange(From from) {
    Reset();
    if (from == From::Off) return;
    RecordTicks(1000, 1500, 10);
    if (from == From::Recording) return;
    Recording::SetMode(Recording::ModeStopped, 1500);
    if (from == From::Stopped) return;
    if (from == From::StoppedAtStart) {
        Recording::MovePlaybackTime(-1000000);
        return;
    }
    // Leaving the stopped mode keeps the recording playable but puts its position back to 0, where
    // the playback below begins.
    Recording::SetMode(Recording::ModeOff, 1500);
    if (from == From::OffPlayable) return;
    Recording::SetMode(Recording::ModePlaying, 2000);
    Recording::AdvancePlayback(200);
    if (from == From::Paused) Recording::SetMode(Recording::ModePaused, 2200);
}

TEST_F(RecorderTest, EveryModeTransition) {
    // Modes are given as plain numbers, as scripts pass them: 0 off, 1 pause, 2 stop, 3 play, 4
    // record. The mode asked for and the one reached can differ.
    struct Case {
        const char* what;
        From from;
        int mode;
        int resultMode;
        int playbackTime;  // -1: not checked
        bool playable;
        int stamps;  // -1: not checked
    };
    // The stamp counts tell the outcomes apart: 12 is Arrange's 11 and one more from going on, 1
    // is a fresh recording over the old data, and 11 is data left as it was. Pausing a recording
    // stops it, and pausing or stopping with nothing running ends in off.
    const Case cases[] = {
        {"continue a stopped recording, with a stamp at once", From::Stopped, 4, 4, -1, false, 12},
        {"continue one rewound to its start", From::StoppedAtStart, 4, 4, -1, false, 12},
        {"a fresh recording when off", From::Off, 4, 4, 0, false, 1},
        {"a fresh recording over a played one", From::Playing, 4, 4, 0, false, 1},
        {"a fresh recording over a paused one", From::Paused, 4, 4, 0, false, 1},
        {"while recording it goes on, with a stamp at once", From::Recording, 4, 4, 0, false, 12},
        {"resume a pause where it was", From::Paused, 3, 3, 200, true, 11},
        {"play a playable slot from its start", From::OffPlayable, 3, 3, 0, true, 11},
        {"play again while playing", From::Playing, 3, 3, 0, true, 11},
        {"nothing to play", From::Off, 3, 0, 0, false, 0},
        {"a recording not yet stopped is not played", From::Recording, 3, 0, -1, false, 11},
        {"pause a playback", From::Playing, 1, 1, 200, true, 11},
        {"2 pauses a playback too", From::Playing, 2, 1, 200, true, 11},
        {"stop a recording: at its end", From::Recording, 2, 2, 460, true, 11},
        {"1 stops a recording too", From::Recording, 1, 2, 460, true, 11},
        {"pause when off", From::OffPlayable, 1, 0, 0, true, 11},
        {"stop when paused", From::Paused, 2, 0, 200, true, 11},
        {"stop when stopped", From::Stopped, 2, 0, 460, true, 11},
        {"off from stopped", From::Stopped, 0, 0, 0, true, 11},
        {"off while recording", From::Recording, 0, 0, 0, true, 11},
        {"off while playing", From::Playing, 0, 0, 200, true, 11},
        {"off while paused", From::Paused, 0, 0, 200, true, 11},
    };
    for (const Case& c : cases) {
        // A transition changes the recorder, so each row is arranged anew and the rows do not
        // depend on their order.
        Arrange(c.from);
        Recording::SetMode(c.mode, 3000);
        EXPECT_EQ(Recording::GetMode(), c.resultMode) << c.what;
        if (c.playbackTime >= 0) {
            EXPECT_EQ(Recording::GetPlaybackTime(), c.playbackTime) << c.what;
        }
        EXPECT_EQ(Recording::IsPlayable(), c.playable) << c.what;
        if (c.stamps >= 0) {
            EXPECT_EQ(static_cast<int>(StampTimes().size()), c.stamps) << c.what;
        }
    }
    // Numbers on both sides of the range 0 to 4 are ignored. Playing is the starting state because
    // it differs from off, so a fall back to off would show.
    for (int other : {-1, 5, 99}) {
        Arrange(From::Playing);
        Recording::SetMode(other, 3000);
        EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying) << other << " changes nothing";
    }
    Arrange(From::Paused);
    // The game's clock has gone from 2200 to 9000 in the pause, but the position moves by
    // AdvancePlayback alone: 200 + 50 = 250.
    Recording::SetMode(Recording::ModePlaying, 9000);
    Recording::AdvancePlayback(50);
    EXPECT_EQ(Recording::GetPlaybackTime(), 250) << "a resumed pause plays on from where it stood";
}

TEST_F(RecorderTest, SlotsKeepTheirRecordingsApartAndAMountainLoadEmptiesBoth) {
    Recording::SelectSlot(1);
    RecordTicks(1000, 1300, 10);
    Recording::SetMode(Recording::ModeStopped, 1300);
    Recording::SelectSlot(0);
    // Slot 1 was left stopped, but choosing another slot switches the recorder off.
    EXPECT_EQ(Recording::GetMode(), Recording::ModeOff);
    EXPECT_FALSE(Recording::HasData(0));
    EXPECT_TRUE(Recording::HasData(1));
    Recording::SelectSlot(2);
    EXPECT_EQ(Recording::GetSelectedSlot(), 0) << "no third slot";
    Recording::SelectSlot(1);
    // The recording was stopped at 260. Coming back to its slot finds it at the start, still
    // playable.
    EXPECT_EQ(Recording::GetPlaybackTime(), 0);
    EXPECT_TRUE(Recording::IsPlayable());
    Recording::Clear();
    EXPECT_FALSE(Recording::HasData(1));
    EXPECT_FALSE(Recording::IsPlayable());
}

TEST_F(RecorderTest, LuaReadsAndSetsTheMode) {
    // The Lua state has to exist before the recorder opens onto it, and the two are closed in the
    // reverse order.
    Lua::Open();
    Recording::Open();
    // The script call carries no time of its own, so the recorder takes the game's.
    GameLoop::SetTime(5000);
    EXPECT_TRUE(Lua::DoString("recording_set_mode(4) mode = recording_get_mode()"));
    EXPECT_EQ(Recording::GetMode(), Recording::ModeRecording);
    EXPECT_EQ(StampTimes(), std::vector<int>{0}) << "started at the game's time";
    // The script's global is read back through Config, which shows that the getter returns the
    // mode as a number.
    EXPECT_EQ(Config::GetInt("mode"), 4);
    // A fraction is cut off, so 2.5 is mode 2.
    EXPECT_TRUE(Lua::DoString("recording_set_mode(2.5)"));
    EXPECT_EQ(Recording::GetMode(), Recording::ModeStopped);
    Recording::Close();
    Lua::Close();
    GameLoop::SetTime(0);
}

// --- Files -------------------------------------------------------------------------------------

std::string U32(uint32_t value) {
    // The low byte comes first, whatever the byte order of the machine running the test.
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Record(int kind, const std::string& payload) {
    // The same length byte stands at both ends and counts the kind byte but not itself. A stamp's
    // 4 bytes of payload give 5, at 7 bytes in all.
    const char n = static_cast<char>(payload.size() + 1);
    return std::string(1, n) + static_cast<char>(kind) + payload + n;
}

std::string Stamp(uint32_t time) { return Record(0, U32(time)); }

// Records of two stamps with a game-state record each.
const std::string SomeRecords =
    Stamp(0) + Record(3, std::string(5, '\1')) + Stamp(50) + Record(3, std::string(5, '\2'));

// Each version keeps the fields of the one before and appends its own, which the chain of >= tests
// mirrors. The mountain's name ends with a zero byte, the player's with a newline.
std::string Header(int version, const std::string& mountain = "Brenvale", uint32_t score = 1200,
                   const std::string& player = "Ann", int runIndex = 2) {
    // The explicit 4 takes in the zero byte behind the three letters, so signature and version
    // make 8 bytes. Version 0 has nothing more.
    std::string bytes = std::string("QVR", 4) + U32(static_cast<uint32_t>(version));
    if (version >= 2) bytes += mountain + std::string(1, '\0');
    if (version >= 3) bytes += U32(score) + player + "\n";
    if (version >= 4) bytes += U32(static_cast<uint32_t>(runIndex));
    return bytes;
}

std::string File(int version, const std::string& records = SomeRecords) {
    // The byte count stands directly before the records in each version, so a field read wrongly
    // in the header also spoils the count.
    return Header(version) + U32(static_cast<uint32_t>(records.size())) + records;
}

class RecordingFiles : public RecorderTest {
protected:
    ProgramDirectory directory;
    void Write(const std::string& name, const std::string& bytes) const {
        directory.Write("Recordings/" + name, bytes);
    }
    std::string Read(const std::string& name) const { return directory.Read("Recordings/" + name); }
    // The callback gets its target through the context pointer, since the lambda is passed as a
    // plain function and can't capture. The names are sorted because a directory has no dependable
    // order.
    std::vector<std::string> Listed(const char* mountain) const {
        std::vector<std::string> names;
        Recording::ListForMountain(
            mountain,
            [](const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); },
            &names);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(RecordingFiles, ASavedRecordingIsVersion4AndReadsBackWhole) {
    RecordTicks(1000, 2000, 16);
    Recording::SetMode(Recording::ModeStopped, 2000);
    Recording::SetScore(40000);
    Recording::SetPlayerName("Ann");
    Recording::SetRunIndex(3);
    // Copied before the slot is reset, so that the loaded bytes are compared with what was
    // recorded.
    const std::vector<uint8_t> data(Recording::GetData(), Recording::GetData() + Recording::GetLength());
    ASSERT_TRUE(Recording::Save("Ann-40000"));
    struct stat status;
    ASSERT_EQ(stat(directory.File("Recordings").c_str(), &status), 0);
    // umask can be read just by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the directory is expected to have 0755.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0775u & ~mask) << "a directory one can enter";
    const std::string bytes = Read("Ann-40000.qvr");
    EXPECT_EQ(bytes.substr(0, 8), std::string("QVR\0\4\0\0\0", 8));
    // Score, name and run index are wiped here, so the values checked after the load come from the
    // file.
    Reset();
    ASSERT_TRUE(Recording::Load("Ann-40000"));
    EXPECT_EQ(Recording::GetVersion(), 4);
    EXPECT_EQ(Recording::GetScore(), 40000);
    EXPECT_STREQ(Recording::GetPlayerName(), "Ann");
    EXPECT_EQ(Recording::GetRunIndex(), 3) << "the run index, and with it the par time, survives";
    // No mountain is loaded in this test, so the save had an empty name to write.
    EXPECT_STREQ(Recording::GetMountainName(), "");
    EXPECT_EQ(std::vector<uint8_t>(Recording::GetData(), Recording::GetData() + Recording::GetLength()), data);
    EXPECT_TRUE(Recording::IsPlayable());
    EXPECT_EQ(Recording::GetMode(), Recording::ModeOff);
    Recording::SelectSlot(1);
    EXPECT_FALSE(Recording::Save("empty")) << "an empty slot saves nothing";
    EXPECT_FALSE(Recording::Exists("empty"));
    EXPECT_TRUE(Recording::Exists("Ann-40000"));
}

TEST_F(RecordingFiles, OlderVersionsReadWithTheirDefaults) {
    struct Case {
        int version;
        const char* mountain;
        int score;
        const char* player;
        int runIndex;
    };
    const Case cases[] = {
        {1, "", 0, "", -1},  // no mountain loaded: the current mountain's name is empty
        {2, "Brenvale", 0, "", -1},
        {3, "Brenvale", 1200, "Ann", -1},
        {4, "Brenvale", 1200, "Ann", 2},
    };
    for (const Case& c : cases) {
        // Values other than the defaults, so that a version without these fields has to reset them
        // and can't pass by leaving them alone.
        Recording::SetScore(7);
        Recording::SetRunIndex(7);
        Write("old.qvr", File(c.version));
        ASSERT_TRUE(Recording::Load("old")) << c.version;
        EXPECT_EQ(Recording::GetVersion(), c.version);
        EXPECT_STREQ(Recording::GetMountainName(), c.mountain) << c.version;
        EXPECT_EQ(Recording::GetScore(), c.score) << c.version;
        EXPECT_STREQ(Recording::GetPlayerName(), c.player) << c.version;
        EXPECT_EQ(Recording::GetRunIndex(), c.runIndex) << c.version;
        EXPECT_EQ(Recording::GetLength(), static_cast<int>(SomeRecords.size())) << c.version;
    }
}

TEST_F(RecordingFiles, ABadFileIsRefusedWithAConsoleLineAndTheSlotStaysAsItWas) {
    const std::string records = SomeRecords;
    std::string disagreeing = records;
    // The first record is the 7-byte stamp at offsets 0 to 6. Its leading length stays 5, so the
    // two ends no longer match.
    disagreeing[6] = 6;  // the stamp's trailing length byte
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each row spoils one thing and keeps the rest in order. The cut header ends after 8 + 6
    // bytes, within the mountain's name; the count past the end says 31 for 30 bytes; the last
    // record of the unfinished data announces 5 but stops after its kind byte.
    const Case cases[] = {
        {"signature", "QVP" + File(4).substr(3)},
        {"version 0", Header(0) + File(4).substr(Header(4).size())},
        {"version 5", std::string("QVR", 4) + U32(5) + File(4).substr(8)},
        {"header cut short", Header(4).substr(0, 14)},
        {"byte count of 300001", Header(4) + U32(300001) + std::string(300001, '\0')},
        {"byte count past the end", Header(4) + U32(static_cast<uint32_t>(records.size() + 1)) + records},
        {"disagreeing length bytes", Header(4) + U32(static_cast<uint32_t>(records.size())) + disagreeing},
        {"a short boarder record", File(4, Stamp(0) + Record(1, std::string(45, '\0')))},
        {"a short stamp", File(4, Record(0, "abc"))},
        {"data ending inside a record", File(4, SomeRecords + std::string(1, '\x05') + "\x01")},
        {"a record of length 0", File(4, Stamp(0) + std::string(3, '\0'))},
    };
    // The slot holds a stopped recording with a name, so a load that changed anything before
    // refusing the file would show.
    RecordTicks(1000, 1200, 10);
    Recording::SetMode(Recording::ModeStopped, 1200);
    Recording::SetPlayerName("Kept");
    const std::vector<uint8_t> kept(Recording::GetData(), Recording::GetData() + Recording::GetLength());
    for (const Case& c : cases) {
        Write("bad.qvr", c.bytes);
        // Emptied for each row, so the line found is the one this load wrote.
        Console::ClearOutput();
        EXPECT_FALSE(Recording::Load("bad")) << c.what;
        EXPECT_EQ(std::string(Console::GetLine(1)).rfind("Can't play 'Recordings/bad.qvr': ", 0), 0u)
            << c.what << ": " << Console::GetLine(1);
        EXPECT_EQ(std::vector<uint8_t>(Recording::GetData(), Recording::GetData() + Recording::GetLength()), kept)
            << c.what;
        EXPECT_STREQ(Recording::GetPlayerName(), "Kept") << c.what;
        EXPECT_EQ(Recording::GetMode(), Recording::ModeStopped) << c.what;
    }
    Console::ClearOutput();
    EXPECT_FALSE(Recording::Load("missing"));
    EXPECT_STREQ(Console::GetLine(1), "Can't open 'Recordings/missing.qvr' for input.");
    EXPECT_FALSE(Recording::Load("../bad")) << "a name leading out of the directory";
    // Sizes are checked for kinds the game reads. Kind 7 needs just matching length bytes, and the
    // stamp behind it is still reached.
    Write("unknown.qvr", File(4, Stamp(0) + Record(7, "any size") + Stamp(50)));
    EXPECT_TRUE(Recording::Load("unknown")) << "a kind the game does not read is passed over";
}

TEST_F(RecordingFiles, APlayerNameOf59CharactersReadsWholeAndTheFieldsAfterItStayInPlace) {
    // 59 characters are the most a player name keeps, so this is the longest that comes back
    // whole.
    const std::string name(59, 'n');
    Write("long.qvr",
          Header(4, "Brenvale", 1200, name, 5) + U32(static_cast<uint32_t>(SomeRecords.size())) + SomeRecords);
    ASSERT_TRUE(Recording::Load("long"));
    EXPECT_EQ(Recording::GetPlayerName(), name);
    EXPECT_EQ(Recording::GetRunIndex(), 5);
    Write("longer.qvr",
          Header(4, "Brenvale", 1200, name + "xyz", 6) + U32(static_cast<uint32_t>(SomeRecords.size())) + SomeRecords);
    // The file's name has 62 characters. The last 3 are dropped but still have to be read past up
    // to the newline, or the run index behind them would not come out as 6.
    ASSERT_TRUE(Recording::Load("longer")) << "a longer name keeps its start";
    EXPECT_EQ(Recording::GetPlayerName(), name);
    EXPECT_EQ(Recording::GetRunIndex(), 6);
    Recording::SetPlayerName((name + "xyz").c_str());
    EXPECT_EQ(Recording::GetPlayerName(), name) << "59 characters kept";
}

TEST_F(RecordingFiles, TheListingHoldsTheMountainsRecordingFilesOnly) {
    Write("Ann-1200.qvr", File(4));
    // The mountain's name matches in another case, and a recording with no bytes of data is still
    // listed.
    Write("Bob-800.qvr", Header(3, "BRENVALE") + U32(0));
    // Version 1 names no mountain, so this file is listed for both mountains below.
    Write("Old.qvr", File(1));
    Write("Other.qvr", Header(4, "Kaltberg") + U32(0));
    Write("Note.txt", File(4));
    Write("Ann-1200.qvr.bak", File(4));
    // Three bytes do not make a signature and version, and the file after next has nothing before
    // its extension. Neither belongs in a listing.
    Write("Broken.qvr", "QVR");
    Write(".qvr", File(4));
    // Names can end in .qvr without a readable file behind them: this one is a directory, the next
    // a link to nothing.
    ASSERT_EQ(mkdir(directory.File("Recordings/Folder.qvr").c_str(), 0775), 0);
    ASSERT_EQ(symlink("nowhere.qvr", directory.File("Recordings/Dangling.qvr").c_str()), 0);
    EXPECT_EQ(Listed("Brenvale"), (std::vector<std::string>{"Ann-1200", "Bob-800", "Old"}));
    EXPECT_EQ(Listed("Kaltberg"), (std::vector<std::string>{"Old", "Other"}));
    // The names come without the extension, which is the form Exists takes.
    for (const std::string& name : Listed("brenvale")) EXPECT_TRUE(Recording::Exists(name.c_str())) << name;
}

TEST_F(RecordingFiles, AFailedSaveKeepsTheOldFileAndSaysSo) {
    Write("Ann-1200.qvr", File(4));
    const std::string old = Read("Ann-1200.qvr");
    // Some hundred stamps of 7 bytes, each with a mark of 7, come to about 1400 bytes, more than
    // the limit below lets a file grow to.
    RecordTicks(1000, 6000, 16);
    Recording::SetMode(Recording::ModeStopped, 6000);
    {
        // The block bounds the limit's life, so the file written later in this test is not held
        // back by it.
        TestEnvironment::FileSizeLimit limit(1000);
        Console::ClearOutput();
        EXPECT_FALSE(Recording::Save("Ann-1200"));
    }
    EXPECT_EQ(std::string(Console::GetLine(1)).rfind("Recording ", 0), 0u) << Console::GetLine(1);
    EXPECT_EQ(Read("Ann-1200.qvr"), old);
    EXPECT_EQ(TestEnvironment::NamesIn(directory.File("Recordings")), (std::vector<std::string>{"Ann-1200.qvr"}))
        << "no temporary file left behind";
    // rmdir needs an empty directory, so the recording goes first. The plain file then takes the
    // directory's name, and making the directory fails.
    ASSERT_EQ(unlink(directory.File("Recordings/Ann-1200.qvr").c_str()), 0);
    ASSERT_EQ(rmdir(directory.File("Recordings").c_str()), 0);
    directory.Write("Recordings", "a file where the directory belongs");
    Console::ClearOutput();
    EXPECT_FALSE(Recording::Save("Ann-1200"));
    EXPECT_EQ(std::string(Console::GetLine(1)).rfind("Recording not saved: can't make the directory", 0), 0u)
        << Console::GetLine(1);
}

}  // namespace
