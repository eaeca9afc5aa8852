// Rides a boarder over a mountain without a window, printing one line per tick: the time, the
// location, the velocity, the feet (surface type, g grounded or f free), the player's mode and a
// hash of the boarder's state, so two rides can be compared line by line.
//   ride_harness [--data DIR] [--mountain NAME] [--at X,Z] [--heading DEG] [--speed V]
//                [--drop HEIGHT] [--mode M] [--step MS] [--time MS] [SCRIPT]
// Without --at the boarder starts at the top of the mountain's first run, facing down it; --drop
// puts it upside down that far above the ground instead of on it. The script (see
// tools/lib/RideHarness.h) is read from the file SCRIPT; without one the boarder rides under its
// physics alone. The data directory defaults to the runnable tree's beside this tool.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/ProgDir.h"
#include "terrain/Terrain.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunsFile.h"
#include "world/Snowboarder.h"

namespace {

struct Options {
    std::string data = ProgDir::Path() + "/../data";
    std::string mountain = "Brenvale";
    bool at = false;
    float x = 0, z = 0;
    float heading = 0, speed = 0, drop = 0;
    bool headingGiven = false;
    int mode = 12, step = 16, time = 10000;
    const char* script = nullptr;
};

int Usage(const char* problem) {
    fprintf(stderr, "ride_harness: %s\n", problem);
    fprintf(stderr, "usage: ride_harness [--data DIR] [--mountain NAME] [--at X,Z] [--heading DEG] [--speed V] "
                    "[--drop HEIGHT] [--mode M] [--step MS] [--time MS] [SCRIPT]\n");
    return 2;
}

bool Number(const char* text, float* out) {
    char* end = nullptr;
    *out = strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(*out);
}

bool Whole(const char* text, int lo, int hi, int* out) {
    float value = 0;
    if (!Number(text, &value) || value != floorf(value) || value < lo || value > hi) return false;
    *out = static_cast<int>(value);
    return true;
}

bool Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg[0] != '-' || strcmp(arg, "-") == 0) {
            if (o->script != nullptr) return false;
            o->script = arg;
        } else if (!hasValue) {
            return false;
        } else if (strcmp(arg, "--data") == 0) {
            o->data = argv[++i];
        } else if (strcmp(arg, "--mountain") == 0) {
            o->mountain = argv[++i];
        } else if (strcmp(arg, "--at") == 0) {
            std::string value = argv[++i];
            const size_t comma = value.find(',');
            if (comma == std::string::npos || !Number(value.substr(0, comma).c_str(), &o->x) ||
                !Number(value.substr(comma + 1).c_str(), &o->z))
                return false;
            o->at = true;
        } else if (strcmp(arg, "--heading") == 0) {
            if (!Number(argv[++i], &o->heading)) return false;
            o->headingGiven = true;
        } else if (strcmp(arg, "--speed") == 0) {
            if (!Number(argv[++i], &o->speed)) return false;
        } else if (strcmp(arg, "--drop") == 0) {
            if (!Number(argv[++i], &o->drop) || o->drop <= 0) return false;
        } else if (strcmp(arg, "--mode") == 0) {
            if (!Whole(argv[++i], 0, 37, &o->mode)) return false;
        } else if (strcmp(arg, "--step") == 0) {
            if (!Whole(argv[++i], 1, 100, &o->step)) return false;
        } else if (strcmp(arg, "--time") == 0) {
            if (!Whole(argv[++i], 1, 3600000, &o->time)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The top of the mountain's first run and the heading down its first stretch.
bool FirstRunStart(const Options& o, float* x, float* z, float* heading) {
    std::vector<RunsFile::Run> runs;
    std::string reason;
    const std::string path = o.data + "/" + o.mountain + "/" + o.mountain + ".runs";
    if (!RunsFile::Read(path, &runs, &reason) || runs.empty()) {
        fprintf(stderr, "ride_harness: %s\n", reason.empty() ? "no runs" : reason.c_str());
        return false;
    }
    const RunsFile::Point a = runs[0].centre[0], b = runs[0].centre[1];
    *x = static_cast<float>(a.x);
    *z = static_cast<float>(a.z);
    *heading = atan2f(-static_cast<float>(b.z - a.z), static_cast<float>(b.x - a.x)) * 57.29578f;
    return true;
}

bool ReadText(const char* path, std::string* text) {
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, &o)) return Usage("bad arguments");
    RideHarness::Script script;
    if (o.script != nullptr) {
        std::string text, reason;
        if (!ReadText(o.script, &text)) return Usage("can't read the script");
        if (!RideHarness::ParseScript(text, &script, &reason)) {
            fprintf(stderr, "ride_harness: %s\n", reason.c_str());
            return 1;
        }
    }
    try {
        RideHarness::LoadMountain(o.data, o.mountain);
        float heading = 0;
        if (!o.at && !FirstRunStart(o, &o.x, &o.z, &heading)) return 1;
        if (o.headingGiven || o.at) heading = o.heading;
        Snowboarder* boarder = RideHarness::AddBoarder(0, o.x, o.z, heading, o.speed, o.mode);
        if (o.drop > 0) {
            RideHarness::PutUpsideDown(*boarder, {o.x, Terrain::GetHeight(o.x, o.z) + o.drop, o.z}, heading);
        }
        RideHarness::Ride ride(script, o.step);
        while (ride.GetSample().time + o.step <= o.time) {
            const InputSample& sample = ride.Tick();
            printf("%s\n", RideHarness::Describe(*boarder, sample.time).c_str());
        }
        RideHarness::UnloadMountain();
    } catch (const Error& error) {
        fprintf(stderr, "ride_harness: %s\n", error.Message());
        return 1;
    }
    return 0;
}
