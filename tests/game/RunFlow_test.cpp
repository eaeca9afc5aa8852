// The run flow's arithmetic: the mouse-steering gauge's scale over the sensitivity setting, and
// how long a rewind takes for the time since the checkpoint and the recording behind it.
#include <gtest/gtest.h>

#include <cmath>

#include "game/RunCrash.h"
#include "game/RunStart.h"

namespace {

TEST(SteeringGauge, ItsScaleKeepsTheSensitivityWithinOneToTen) {
    struct Case {
        float sensitivity, scale;
    };
    const Case cases[] = {
        {10.0f, 5.0f},
        {20.0f, 5.0f},  // as 10
        {1.0f, 5.0f * expf(9.0f * 0.588667f)},
        {0.0f, 5.0f * expf(9.0f * 0.588667f)},  // as 1
        {-3.0f, 5.0f * expf(9.0f * 0.588667f)},
        {5.0f, 5.0f * expf(5.0f * 0.588667f)},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RunStart::SteeringGaugeScale(c.sensitivity), c.scale) << c.sensitivity;
    }
}

TEST(Rewind, ItTakesAThirdOfTheTimeBackAsFarAsTheRecordingReachesAtMostTwelveSeconds) {
    struct Case {
        int sinceCheckpoint, recorded, duration;
    };
    const Case cases[] = {
        {20000, 30000, 3999},  // 12 s of recording in 4 s, truncated
        {2000, 30000, 666},
        {2000, 1500, 499},     // no farther than the recording
        {0, 30000, 0},
        {-500, 30000, 0},      // a checkpoint taken after the pause
        {2000, 0, 0},          // nothing recorded: no rewind to watch
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCrash::RewindDuration(c.sinceCheckpoint, c.recorded), c.duration)
            << c.sinceCheckpoint << " ms since the checkpoint, " << c.recorded << " ms recorded";
    }
}

}  // namespace
