#pragma once
// What a drawing sends to GL, caught in GL's feedback mode: its polygons with their corners'
// coordinates and texture coordinates, for tests of the geometry models and objects draw.

#include <functional>
#include <vector>

#include "core/Geometry.h"

namespace TestWindow {

// A corner GL's feedback mode reported, in the drawing's coordinates, with its texture coordinate.
struct FeedbackCorner {
    vec3 point;
    float s, t;
};

// Half the side of the cube a caught drawing may reach.
constexpr float FeedbackExtent = 8.0f;

// The polygons draw sends, in order, caught under an orthographic view of the cube
// -FeedbackExtent..FeedbackExtent with an identity modelview (its coordinates are recovered from
// the window coordinates). Needs a current GL context.
std::vector<std::vector<FeedbackCorner>> CaptureFeedback(const std::function<void()>& draw);

}  // namespace TestWindow
