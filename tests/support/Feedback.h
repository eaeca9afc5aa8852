#pragma once
// What a drawing sends to GL, caught in GL's feedback mode: its polygons with their corners'
// coordinates, texture coordinates and colours, for tests of the geometry models, objects and the
// weather draw.

#include <functional>
#include <vector>

#include "core/Geometry.h"

namespace TestWindow {

// A corner GL's feedback mode reported, in the drawing's coordinates, with its texture coordinate
// and its colour (red, green, blue, alpha).
struct FeedbackCorner {
    vec3 point;
    float s, t;
    float colour[4];
};

// Half the side of the cube a caught drawing may reach.
constexpr float FeedbackExtent = 8.0f;

// The polygons draw sends, in order, caught under an orthographic view of the cube
// -extent..extent with an identity modelview (its coordinates are recovered from the window
// coordinates, to about extent / 10^5). Needs a current GL context.
std::vector<std::vector<FeedbackCorner>> CaptureFeedback(const std::function<void()>& draw, float extent = FeedbackExtent);

}  // namespace TestWindow
