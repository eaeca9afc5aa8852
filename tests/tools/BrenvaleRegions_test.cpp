// Brenvale's gates: riding down each run's corridor, at its centre or near either edge, passes
// its gates in order, each once, and the Couloir's top gate brings the snow in.
#include "tools/lib/BrenvaleRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Lua.h"
#include "core/Utility.h"
#include "support/TestEnvironment.h"
#include "terrain/Regions.h"

namespace {

// Rides each run's corridor as a series of straight steps and compares what the gate scripts print
// with the gates expected. SetUp builds the outlines from the runs file and the two gate scripts,
// passes them through the region file format and loads them back. Lua's print and dofile are
// replaced by recorders that append to this list. It is a global because those recorders are plain
// functions that can carry no state, and each ride empties it before it starts.
std::vector<std::string> printed;

// The returned 0 is the number of results handed back to the Lua script.
int RecordPrint() {
    printed.push_back(Lua::CheckString(1));
    return 0;
}

class BrenvaleRegionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(Brenvale("Brenvale.runs"), &runs, &reason)) << reason;
        Lua::Open();
        // Registered after Open so that these stand in place of any print and dofile Lua already
        // has.
        Lua::Register("print", RecordPrint);
        Lua::Register("dofile", [] {
            // The file is only noted, not run. The prefix tells such a line from a printed one.
            printed.push_back(std::string("dofile ") + Lua::CheckString(1));
            return 0;
        });
        const std::vector<Regions::Outline> outlines =
            BrenvaleRegions::Make(runs, Script(BrenvaleRegions::GateScript), Script(BrenvaleRegions::WeatherGateScript));
        Utility::FilePtr file(tmpfile());
        ASSERT_TRUE(Regions::Write(file.get(), outlines));
        // Writing leaves the position at the end; without this Load would start reading there.
        rewind(file.get());
        Regions::Load(file.get(), "Brenvale.qvt");
        // Drops anything recorded during loading, so that the list holds crossings alone.
        printed.clear();
    }
    void TearDown() override {
        Regions::Clear();
        Lua::Close();
    }

    static std::string Brenvale(const char* name) { return TestEnvironment::BuildDir() + "/data/Brenvale/" + name; }
    // A file that cannot be opened gives an empty text, which fails the check by name but does not
    // stop the test: ASSERT cannot be used in a function that returns a value.
    static std::string Script(const char* name) {
        Utility::FilePtr file(fopen(Brenvale(name).c_str(), "rb"));
        std::string text;
        for (int c; file != nullptr && (c = fgetc(file.get())) != EOF;) text.push_back(static_cast<char>(c));
        EXPECT_FALSE(text.empty()) << name;
        return text;
    }

    // The lines printed riding the run's centre line moved sideways by offset (to the right of
    // the direction of travel, in world units), point to point.
    static std::vector<std::string> Ride(const RunsFile::Run& run, float offset) {
        printed.clear();
        vec3 previous{};
        for (size_t i = 0; i < run.centre.size(); ++i) {
            // The direction at a point runs from the point before it to the one after. Of three
            // points the first uses 0 to 1, the middle 0 to 2 and the last 1 to 2. The two must
            // differ, since their distance divides below.
            const RunsFile::Point& a = run.centre[i == 0 ? 0 : i - 1];
            const RunsFile::Point& b = run.centre[i + 1 < run.centre.size() ? i + 1 : i];
            const float dx = static_cast<float>(b.x - a.x), dz = static_cast<float>(b.z - a.z), length = hypotf(dx, dz);
            const vec3 here{static_cast<float>(run.centre[i].x) - dz / length * offset, 0,
                            static_cast<float>(run.centre[i].z) + dx / length * offset};
            // The first point has no step leading to it, so crossings start with the second.
            if (i > 0) Regions::CheckCrossing(nullptr, previous, here);
            previous = here;
        }
        return printed;
    }

    std::vector<RunsFile::Run> runs;
};

TEST_F(BrenvaleRegionsTest, EachRunPassesItsOwnGatesInOrderOnceEach) {
    // The one region beyond the numbered gates is the gate that brings the weather.
    ASSERT_EQ(Regions::GetCount(), static_cast<int>(runs.size()) * BrenvaleRegions::GatesPerRun + 1);
    for (const RunsFile::Run& run : runs) {
        // For a width of 30 the outer rides run 10 units either side of the centre, 5 inside the
        // edges.
        const float edge = static_cast<float>(run.width) * 0.5f - 5.0f;
        for (float offset : {0.0f, -edge, edge}) {
            SCOPED_TRACE(run.name + " at " + std::to_string(offset));
            std::vector<std::string> own;
            // A ride may also cross gates of other runs, so only lines starting with this run's
            // name count. The comma stops a name from matching a longer one that begins the same
            // way.
            for (const std::string& line : Ride(run, offset))
                if (line.rfind("Through " + run.name + ",", 0) == 0) own.push_back(line);
            // An ASSERT, because the loop below indexes three entries.
            ASSERT_EQ(own.size(), 3u);
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(own[n - 1], "Through " + run.name + ", gate " + std::to_string(n) + " of 3.");
        }
    }
}

TEST_F(BrenvaleRegionsTest, TheCouloirsTopGateBringsTheSnow) {
    for (const RunsFile::Run& run : runs) {
        const std::vector<std::string> lines = Ride(run, 0.0f);
        int snow = 0;
        for (const std::string& line : lines) snow += line == "dofile snowing.lua";
        // The Couloir is picked out by its difficulty, not its name: a ride down an Expert run
        // must start the snow exactly once, and a ride down any other run not at all.
        EXPECT_EQ(snow, run.difficulty == RunsFile::Difficulty::Expert ? 1 : 0) << run.name;
    }
}

}  // namespace
