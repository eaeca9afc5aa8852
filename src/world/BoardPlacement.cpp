// The board placed on the terrain after every physics sub-step: from the pose and the figure's
// centre of mass, where the two feet are; each foot reaches down to the snow within its leg's
// length; then the board's yaw, pitch and centre are fitted to where the feet ended up, and the
// whole repeats, relaxed, until the figure's centre of mass stands still.
#include <algorithm>
#include <cmath>

#include "terrain/CoverageLookup.h"
#include "terrain/Surface.h"
#include "terrain/Terrain.h"
#include "world/Articulated.h"
#include "world/BoarderPhysics.h"
#include "world/Snowboarder.h"

namespace {

constexpr float ProbeStep = 0.2f;
constexpr float ReachTolerance = 0.2f;
constexpr float Interpolated = 0.001f;  // a depth change below it is not interpolated
constexpr float Converged = 0.001f;
constexpr float Relaxation = 0.25f;
constexpr int MaxPasses = 30;

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

float Within(int index, float value) {
    return std::clamp(value, BoarderPose::Ranges[index].min, BoarderPose::Ranges[index].max);
}

// The board's yaw direction and its square on the ground plane, in the boarder's frame.
void YawAxes(const float pose[], vec3* b1, vec3* b2) {
    *b1 = vec3::RotateAboutAxis(XAxis, YAxis, pose[1]);
    *b2 = vec3::Cross(*b1, YAxis);
}

// The board's axis in the boarder's frame: yawed, then pitched.
vec3 BoardAxis(const float pose[]) {
    vec3 b1, b2;
    YawAxes(pose, &b1, &b2);
    return vec3::RotateAboutAxis(b1, b2, pose[2]);
}

// The offset of the figure in its pose (parameters 0..14 set on it first); none without one.
vec3 FigureOffset(const Snowboarder& boarder) {
    vec3 offset = ZeroVector;
    if (GArticulated* figure = boarder.GetFigure()) {
        for (int i = 0; i < BoarderPose::FigureCount; ++i) figure->SetPose(static_cast<unsigned>(i), boarder.pose[i]);
        figure->GetOffset(offset);
    }
    return offset;
}

// Both feet where the pose puts the board's ends, the figure's offset o.
void PutFeetOnBoard(Snowboarder& boarder, const vec3& o) {
    const vec3 a = BoardAxis(boarder.pose);
    const vec3 centre = o + vec3{boarder.pose[3], -boarder.pose[4], boarder.pose[5]};
    boarder.feet[0].point = matrix::TransformPoint(boarder.matrix, centre + a * BoarderPhysics::BoardHalfLength);
    boarder.feet[1].point = matrix::TransformPoint(boarder.matrix, centre - a * BoarderPhysics::BoardHalfLength);
}

// The board's axis in the boarder's frame, from the feet.
vec3 AxisFromFeet(const Snowboarder& boarder) {
    return matrix::InverseTransformDirection(boarder.matrix, Unit(boarder.feet[0].point - boarder.feet[1].point));
}

// The board's up direction with its roll, in the world.
vec3 BoardUp(const Snowboarder& boarder) {
    const vec3 e = AxisFromFeet(boarder);
    vec3 b1, b2;
    YawAxes(boarder.pose, &b1, &b2);
    const vec3 up = vec3::RotateAboutAxis(vec3::Cross(b2, e), e, boarder.pose[0]);
    return matrix::TransformDirection(boarder.matrix, up);
}

// Moves the foot along d (down) from the plane through the centre of mass at hip as far as the
// snow, at most the leg's length; its surface type is -1 when no snow lies within reach.
void ReachForSnow(BoarderFoot& foot, float leg, const vec3& hip, const vec3& d, float submersion) {
    const float dist = vec3::Dot(foot.point - hip, d);
    const vec3 H = foot.point - d * dist;
    vec3 P = H;
    float height = Terrain::GetHeight(P);
    int type = -1;
    float previous = 0.0f;
    float t = 0.0f;
    bool found = false;
    for (int i = 0; static_cast<float>(i) * ProbeStep <= leg + ReachTolerance; ++i) {
        t = static_cast<float>(i) * ProbeStep;
        P = H + d * t;
        type = Terrain::GetSurfaceType(P);
        height = Terrain::GetHeight(P);
        const float depth = (height - (1.0f - submersion) * BoarderPhysics::ParametersOf(type).p[0]) - P.y;
        if (depth >= 0.0f) {
            if (depth - previous > Interpolated) t += (-previous / (depth - previous) - 1.0f) * ProbeStep;
            found = true;
            break;
        }
        previous = depth;
    }
    if (!found) {
        if (height - P.y < 0.0f) type = -1;
        t = leg + 1.0f;
    }
    foot.surfaceType = type;
    foot.grounded = t <= leg;
    foot.point += d * ((foot.grounded ? t : leg) - dist);
}

}  // namespace

void Snowboarder::PlaceBoard() {
    const vec3 down = -matrix.R.Y;
    const vec3 location = GetLocation();
    vec3 o = FigureOffset(*this);
    for (int pass = 1;; ++pass) {
        PutFeetOnBoard(*this, o);
        for (int k = 0; k < 2; ++k) ReachForSnow(feet[k], pose[BoarderPose::LegLength0 + k], location + o, down, submersion);
        const vec3 m = matrix::InverseTransformPoint(matrix, (feet[0].point + feet[1].point) * 0.5f) - o;
        pose[3] = Within(3, m.x);
        pose[4] = Within(4, -m.y);
        pose[5] = Within(5, m.z);
        const vec3 e = AxisFromFeet(*this);
        pose[2] = Within(2, asinf(std::clamp(e.y, -1.0f, 1.0f)));
        pose[1] = Within(1, atan2f(-e.z, e.x));
        const vec3 moved = FigureOffset(*this) - o;
        if (vec3::Magnitude(moved) < Converged || pass == MaxPasses) break;
        o += moved * Relaxation;
    }
    const vec3 up = BoardUp(*this);
    for (BoarderFoot& foot : feet) {
        foot.boardNormal = up;
        foot.alignment = (vec3::Dot(foot.groundNormal, up) + 1.0f) * 0.5f;
        if (foot.surfaceType == -1) continue;
        Terrain::GetNormal(foot.groundNormal, foot.point);
        foot.surfaceType = Surface::GetTypeAt(foot.point);
        foot.contactPoint = foot.point;
    }
}

void Snowboarder::SetFeetOnBoard() {
    for (BoarderFoot& foot : feet) foot = BoarderFoot{};
    PutFeetOnBoard(*this, FigureOffset(*this));
    const vec3 up = BoardUp(*this);
    for (BoarderFoot& foot : feet) {
        foot.contactPoint = foot.point;
        foot.boardNormal = up;
        Terrain::GetNormal(foot.groundNormal, foot.point);
        foot.alignment = (vec3::Dot(foot.groundNormal, up) + 1.0f) * 0.5f;
    }
}
