#pragma once
// What the boarder's physics, its board placement, its controllers and its recordings share of
// its body: the 25 pose parameters with their ranges and rate limits, the targets the controllers
// set for them, and the two feet at the ends of the board (index 0 the front end, 1 the back).

#include "core/Geometry.h"

namespace BoarderPose {

constexpr int Count = 25;
// Pose parameters 0..14 shape the figure (and go into recordings); 15..18 are the legs.
constexpr int FigureCount = 15;
constexpr int LegLength0 = 15, LegForce0 = 17;
constexpr int PushX = 19, TorqueX = 22;  // targets only, three each

struct Range {
    float min, max;
    float rate;  // per second
};

constexpr Range Ranges[Count] = {
    {-1.5f, 1.5f, 4},      // 0 board roll about its axis (edge angle)
    {-1.0f, 1.0f, 4},      // 1 board yaw
    {-0.7f, 0.7f, 4},      // 2 board pitch
    {-0.25f, 0.25f, 3.5f}, // 3 board centre x in the figure's frame
    {0.4f, 0.95f, 4},      // 4 board centre depth below the figure's origin
    {-0.25f, 0.25f, 3.5f}, // 5 board centre z
    {-1.0f, 2.0f, 4},      // 6 upper-body twist
    {0.25f, 0.63f, 1},     // 7 reach of arm L
    {0.25f, 0.63f, 1},     // 8 reach of arm R
    {-1.5f, 1.5f, 8},      // 9 raise of arm L
    {-1.5f, 1.5f, 8},      // 10 raise of arm R
    {-1.5f, 3.0f, 8},      // 11 swing of arm L
    {-1.5f, 3.0f, 8},      // 12 swing of arm R
    {-0.4f, 0.4f, 2},      // 13 side lean of the spine
    {-0.45f, 1.2f, 3},     // 14 forward lean of the spine
    {0.2f, 0.95f, 2},      // 15 leg length of foot 0 (reach below the hip plane)
    {0.2f, 0.96f, 2},      // 16 leg length of foot 1
    {0, 3000, 1000000},    // 17 leg force of foot 0 (newtons)
    {0, 3000, 1000000},    // 18 leg force of foot 1
    {0, 0, 0},             // 19..21 desired push
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},             // 22..24 desired torque
    {0, 0, 0},
    {0, 0, 0},
};

constexpr float Midpoint(int index) { return (Ranges[index].min + Ranges[index].max) * 0.5f; }

// Every parameter at the middle of its range.
inline void SetMidpoints(float pose[Count]) {
    for (int i = 0; i < Count; ++i) pose[i] = Midpoint(i);
}

}  // namespace BoarderPose

// A target the controllers set for a pose parameter; the physics reads only the value.
struct PoseTarget {
    float value;
    float weight;
};

// One end of the board as the last placement left it.
struct BoarderFoot {
    int surfaceType = -1;            // under the foot; -1 when it touches nothing
    vec3 point = ZeroVector;         // world position on the board
    vec3 contactPoint = ZeroVector;  // point, when the ground normal was sampled
    vec3 boardNormal = YAxis;        // the board's up direction with its roll
    vec3 groundNormal = YAxis;       // the terrain's normal under the foot
    float alignment = 1.0f;          // (groundNormal · boardNormal + 1) / 2
    float legForce = 0.0f;           // newtons, as the controllers chose
    bool grounded = false;           // the ground lay within the leg's reach
};
