// Writes the demo recording the attract mode plays on a fresh install: the autopilot rides
// Brenvale's West Shoulder, through its terrain park, from its start to its finish row with the
// ride harness (no window), the game's own recorder taking its stamps, game-state and boarder
// records tick by tick, and the recording (as much of the ride as its buffer holds) is saved as
// "Recordings/Brenvale-demo.qvr" beside the data directory.
//   make_demo_recording DATA_DIR
// The ride and so the file are the same on every run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/GameLoop.h"
#include "game/Game.h"
#include "game/Recording.h"
#include "game/Score.h"
#include "platform/ProgDir.h"
#include "tools/lib/Autopilot.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunObjects.h"
#include "tools/lib/RunsFile.h"
#include "world/FinishLine.h"
#include "world/Snowboarder.h"

namespace {

const char Mountain[] = "Brenvale";
const char RecordingName[] = "Brenvale-demo";
const char PlayerName[] = "Demo";
const char RunName[] = "West Shoulder";
constexpr int Step = 16;             // ms a tick, as at 60 frames a second
constexpr int StartTime = 1000;      // of the game: a fresh recording stamps from 50 ms on
constexpr int RunOutTime = 1500;     // ms ridden on past the finish row
constexpr float PilotSpeed = 12.0f;  // units a second, as the run's corridor takes it
constexpr float StartSpeed = 2.0f;

bool AtFinish(const RunObjects::Objects& objects, const Snowboarder& boarder, uint32_t runNumber) {
    for (const RunObjects::Line& line : objects.lines) {
        if (line.runNumber == runNumber && vec3::Magnitude(boarder.GetLocation() - line.location) < FinishLine::Reach)
            return true;
    }
    return false;
}

// Rides run number index while recording; the time of the last tick.
int RideAndRecord(const RunsFile::Run& run, int index, const RunObjects::Start& start,
                  const RunObjects::Objects& objects) {
    Snowboarder* boarder = RideHarness::AddBoarder(0, start.location.x, start.location.z, start.heading, StartSpeed);
    Autopilot::Pilot pilot(run, PilotSpeed);
    InputSample sample{};
    sample.time = StartTime;
    sample.step = Step;
    sample.stepSeconds = static_cast<float>(Step) * 0.001f;
    Recording::SelectSlot(1);
    Recording::SetMode(Recording::ModeOff, sample.time);
    Recording::SetMode(Recording::ModeRecording, sample.time);
    Recording::SetMountainName(Mountain);
    Recording::SetPlayerName(PlayerName);
    Recording::SetRunIndex(index);
    Game::SetScore(0);
    Game::SetRunTime(0);
    Game::SetRunTimerRunning(true);
    const int limit = StartTime + static_cast<int>(start.par) * 1000;
    int finishedAt = -1;
    while (sample.time < limit && !boarder->crashed && (finishedAt < 0 || sample.time < finishedAt + RunOutTime)) {
        sample.time += Step;
        sample.state = pilot.Steer(*boarder);
        // The game's tick order: the recorder, the game rules' records, then the boarder's.
        Recording::Update(sample.time);
        Game::Update(sample);
        RideHarness::UpdateWorld(sample);
        if (finishedAt < 0 && AtFinish(objects, *boarder, start.runNumber)) {
            finishedAt = sample.time;
            Game::SetRunTimerRunning(false);
        }
    }
    if (finishedAt < 0)
        throw Error("The autopilot did not bring the demo's boarder to the finish of %s.", run.name.c_str());
    Recording::SetScore(Game::GetScore());
    Recording::SetMode(Recording::ModeStopped, sample.time);
    return sample.time;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_demo_recording DATA_DIR\n");
        return 2;
    }
    std::string data = argv[1];
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    const size_t slash = data.find_last_of('/');
    // The recording goes where the game looks for it: "Recordings" beside data/.
    setenv("KESTRUNE_PROGDIR", slash == std::string::npos ? "." : data.substr(0, slash).c_str(), 1);
    ProgDir::Reset();
    try {
        RideHarness::LoadMountain(data, Mountain);
        const std::vector<RunsFile::Run> runs = RideHarness::ReadRuns(data, Mountain);
        size_t index = 0;
        while (index < runs.size() && runs[index].name != RunName) ++index;
        if (index == runs.size()) throw Error("%s has no run %s to ride.", Mountain, RunName);
        const RunObjects::Objects objects = RunObjects::Place(runs);
        const int end = RideAndRecord(runs[index], static_cast<int>(index), objects.starts[index], objects);
        if (!Recording::Save(RecordingName)) throw Error("The demo recording was not saved.");
        printf("%s: %d ms of the %s, %d bytes\n", RecordingName, end - StartTime, RunName, Recording::GetLength());
        RideHarness::ClearRiders();
        RideHarness::UnloadMountain();
    } catch (const Error& error) {
        fprintf(stderr, "make_demo_recording: %s\n", error.Message());
        return 1;
    }
    return 0;
}
