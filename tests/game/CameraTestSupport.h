#pragma once
// What the tests of the screens that fly a camera share: a tick with the steering given, and
// vectors compared within a tolerance.

#include <gtest/gtest.h>

#include "core/Geometry.h"
#include "core/Input.h"

namespace CameraTest {

inline InputSample Tick(float lean, float steer, float rudder = 0.0f, int ms = 20) {
    InputSample sample{};
    sample.time = 1000;
    sample.step = ms;
    sample.stepSeconds = ms * 0.001f;
    sample.state.lean = lean;
    sample.state.steer = steer;
    sample.state.rudder = rudder;
    return sample;
}

inline void ExpectNear(const vec3& a, const vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

}  // namespace CameraTest
