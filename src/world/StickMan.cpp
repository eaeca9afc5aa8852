/*
 * Poses a jointed figure from a short array of numbers and derives its drawing, shadow, mass
 * properties and hand positions from that pose. ComputeSkeleton is the common source: it turns the
 * pose into joint points and axis directions in a body frame, and the other steps read those.
 * Results are then expressed from the centre of mass, which becomes the figure's origin. The
 * skeleton is not cached, so a pose changed through SetPose shows in the next call. Tables indexed
 * by part number tie together the masses, model files and loaded models.
 */
#include "world/StickMan.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "world/Model.h"

namespace {

using Joint = StickMan::Joint;

constexpr float Radius = 2.0f;
constexpr unsigned ReadPoseCount = 15;  // the skeleton reads these; the rest are the boarder's
// Entry 4 puts the board 0.9 below the body's origin, and entries 9 and 10 lower both arms by 1
// radian. The reaches of 0.585 in entries 7 and 8 give an elbow bend of acos(0.8), about 37
// degrees.
constexpr float InitialPose[ReadPoseCount] = {0, 0, 0, 0, 0.9f, 0, 1.0f, 0.585f, 0.585f, -1, -1, 0, 0, 0.1f, 0.1f};

constexpr float BoneLength = 0.5f;  // of the legs' two bones
constexpr float ArmBone = 0.325f;   // of the arms' two bones
constexpr float BoardHalfLength = 0.825f, BoardHalfWidth = 0.15f;

// Mass and the inertia factors along x, y, z: times the mass, the diagonal of the part's inertia
// in its own frame (those of solid boxes; the lower torso counts as a point mass only).
struct MassEntry {
    float mass;
    float f[3];
};
// Rows follow the part numbers. The masses add up to 81.5, and CentreOfMass divides by TotalMass,
// so a changed mass needs the same change there.
constexpr MassEntry MassTable[StickMan::PartCount] = {
    {5.0f, {0.008333334f, 0.22770832f, 0.23437499f}},
    {7.0f, {0.022033334f, 0.0024f, 0.022033334f}},
    {7.0f, {0.022033334f, 0.0024f, 0.022033334f}},
    {9.0f, {0.022708334f, 0.00375f, 0.022708334f}},
    {9.0f, {0.022708334f, 0.00375f, 0.022708334f}},
    {12.0f, {0.0f, 0.0f, 0.0f}},
    {20.0f, {0.017500337f, 0.017366668f, 0.026800338f}},
    {2.75f, {0.009210416f, 0.0008166667f, 0.009210416f}},
    {2.75f, {0.009210416f, 0.0008166667f, 0.009210416f}},
    {3.5f, {0.009635416f, 0.0013666668f, 0.009335415f}},
    {3.5f, {0.009635416f, 0.0013666668f, 0.009335415f}},
};

// Holds part numbers, not positions in the other tables' order; a part left out here would not be
// drawn.
constexpr StickMan::Part DrawOrder[StickMan::PartCount] = {
    StickMan::Board,     StickMan::LowerLegL,  StickMan::UpperLegL, StickMan::LowerLegR,
    StickMan::UpperLegR, StickMan::LowerTorso, StickMan::UpperTorso, StickMan::UpperArmL,
    StickMan::ForearmL,  StickMan::UpperArmR,  StickMan::ForearmR,
};

// The skeleton's array mixes points with directions, and moving the origin must alter only the
// points. A new direction has to be listed here, or CentredSkeleton would subtract the centre of
// mass from it.
constexpr bool IsDirection(int joint) {
    return joint == StickMan::HipAxis || joint == StickMan::BoardAxis || joint == StickMan::BoardNormal ||
           joint == StickMan::KneeAxisL || joint == StickMan::KneeAxisR || joint == StickMan::Spine ||
           joint == StickMan::ShoulderAxis || joint == StickMan::ArmAxisL || joint == StickMan::ArmAxisR;
}

constexpr uint32_t ShadowColour = 32u << 24 | 32u << 16 | 96u << 8 | 255u;

vec3 Rot(const vec3& v, const vec3& axis, float angle) { return vec3::RotateAboutAxis(v, axis, angle); }

// Takes its argument by value because Normalize works in place.
vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// The knee on the perpendicular bisector of hip and heel, bent toward hip − heel × knee axis; a
// hip and heel 1 or more apart give a straight leg.
vec3 Knee(const vec3& hip, const vec3& heel, const vec3& kneeAxis) {
    const vec3 leg = hip - heel;
    // Clamped because acosf has no result above 1.
    const float d = std::clamp(vec3::Magnitude(leg), 0.0f, 1.0f);
    // Each bone is 0.5, so half the distance over the bone length is d itself, the cosine of the
    // angle at the hip. At d = 0.6 the knee lies 0.5 * 0.8 = 0.4 off the midpoint, and 0.3 along
    // with 0.4 across gives the bone's 0.5 again. A different BoneLength would also need a
    // different acosf argument.
    return (hip + heel) * 0.5f + Unit(vec3::Cross(leg, kneeAxis)) * (BoneLength * sinf(acosf(d)));
}

// The elbow's bend for a reach: 0.65 (twice the bone) is a straight arm.
float ElbowBend(float reach) { return acosf(3.0769231f * reach - 1.0f); }

// The skeleton of the pose with every point taken from the centre of mass, and that centre.
vec3 CentredSkeleton(const float pose[StickMan::PoseCount], StickMan::Skeleton& skeleton) {
    StickMan::ComputeSkeleton(pose, skeleton);
    // The centre must be found before the points move, since PartCentre places the lower torso at
    // the origin of the unshifted frame.
    const vec3 centre = StickMan::CentreOfMass(skeleton);
    for (int joint = 0; joint < StickMan::JointCount; ++joint)
        if (!IsDirection(joint)) skeleton.at[joint] -= centre;
    return centre;
}

vec3 PartCentre(const StickMan::Skeleton& s, int part) {
    const vec3* at = s.at;
    switch (part) {
        case StickMan::Board: return at[Joint::BoardCentre];
        case StickMan::LowerLegL: return (at[Joint::HeelL] + at[Joint::KneeL]) * 0.5f;
        case StickMan::LowerLegR: return (at[Joint::HeelR] + at[Joint::KneeR]) * 0.5f;
        case StickMan::UpperLegL: return (at[Joint::HipL] + at[Joint::KneeL]) * 0.5f;
        case StickMan::UpperLegR: return (at[Joint::HipR] + at[Joint::KneeR]) * 0.5f;
        // The lower torso is centred on the origin ComputeSkeleton works from, so this function is
        // right only for a skeleton that has not been centred yet.
        case StickMan::LowerTorso: return ZeroVector;
        case StickMan::UpperTorso: return (at[Joint::Pelvis] + at[Joint::Chest]) * 0.5f;
        case StickMan::ForearmL: return (at[Joint::ElbowL] + at[Joint::HandL]) * 0.5f;
        case StickMan::ForearmR: return (at[Joint::ElbowR] + at[Joint::HandR]) * 0.5f;
        case StickMan::UpperArmL: return (at[Joint::ShoulderL] + at[Joint::ElbowL]) * 0.5f;
        default: return (at[Joint::ShoulderR] + at[Joint::ElbowR]) * 0.5f;
    }
}

// The frame a part's inertia is turned by: the drawing frame's axes, but the upper torso takes
// the hip axis and the right arm its arm axis unturned; the lower torso has none.
matrix33 InertiaFrame(const StickMan::Skeleton& s, StickMan::Part part) {
    switch (part) {
        // The zero frame matches the zero inertia factors: this part adds to the inertia through
        // its distance from the centre of mass alone.
        case StickMan::LowerTorso: return {ZeroVector, ZeroVector, ZeroVector};
        case StickMan::UpperTorso: return matrix33::FromTwoColumns(s.at[Joint::HipAxis], s.at[Joint::Spine]);
        case StickMan::ForearmR:
        case StickMan::UpperArmR: {
            const matrix33 drawn = StickMan::PartFrame(s, part).R;
            // PartFrame negates this axis for drawing. For a diagonal inertia either sign of an
            // axis gives the same result, so the difference does not affect the mass properties.
            return matrix33::FromTwoColumns(s.at[Joint::ArmAxisR], drawn.Y);
        }
        default: return StickMan::PartFrame(s, part).R;
    }
}

// m·(|d|²·E − d·dᵀ): a point mass m at d.
matrix33 PointInertia(float m, const vec3& d) {
    // For m = 2 and d = (0, 3, 0) this gives 18 about x and z and 0 about y, the axis the mass
    // lies on.
    matrix33 k = {{d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z},
                  {-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z},
                  {-d.x * d.z, -d.y * d.z, d.x * d.x + d.y * d.y}};
    matrix33::ScaleInPlace(k, m);
    return k;
}

// --- Silhouette ---------------------------------------------------------------------------------

// Model-frame points to pixels of the silhouette's bitmap.
struct Projection {
    bitmap32* image;
    vec3 a, b;        // pixels per unit along the image's x and y
    float cx, cy;     // the pixel of the centre of mass
    float k;          // pixels per unit

    // The model origin lands on (cx, cy), so points must come from a centred skeleton.
    void Map(const vec3& p, float& x, float& y) const {
        x = vec3::Dot(a, p) + cx;
        y = vec3::Dot(b, p) + cy;
    }
    void Triangle(const vec3& p0, const vec3& p1, const vec3& p2) const {
        float x0, y0, x1, y1, x2, y2;
        Map(p0, x0, y0);
        Map(p1, x1, y1);
        Map(p2, x2, y2);
        Bitmap::FillTriangle(image, ShadowColour, x0, y0, x1, y1, x2, y2);
    }
    void Disc(const vec3& centre, float radius) const {
        float x, y;
        Map(centre, x, y);
        Bitmap::FillDisc(image, ShadowColour, x, y, radius * k);
    }
    // Discs at both ends and, once they lie 0.1 pixel apart, the rectangle between them.
    void Segment(const vec3& from, const vec3& to, float radius) const {
        float x1, y1, x2, y2;
        Map(from, x1, y1);
        Map(to, x2, y2);
        const float r = radius * k;
        Bitmap::FillDisc(image, ShadowColour, x1, y1, r);
        Bitmap::FillDisc(image, ShadowColour, x2, y2, r);
        const float length = sqrtf((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
        // Keeps the division below away from zero; the two discs already cover so short a segment.
        if (length < 0.1f) return;
        // The segment's normal scaled to the radius. From (0, 0) to (10, 0) with r = 2 it is (0,
        // 2), so the rectangle's corners are (0, ±2) and (10, ±2), and the two triangles share one
        // diagonal.
        const float nx = r / length * (y1 - y2), ny = r / length * (x2 - x1);
        Bitmap::FillTriangle(image, ShadowColour, x1 - nx, y1 - ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny);
        Bitmap::FillTriangle(image, ShadowColour, x1 - nx, y1 - ny, x1 + nx, y1 + ny, x2 + nx, y2 + ny);
    }
};

// The board's outline at (α along the board, β across it), nose to tail.
struct OutlinePoint {
    float along, across;
};
// The ends lie at the same 0.825 as BoardHalfLength and the greatest half width equals
// BoardHalfWidth; the middle narrows to 0.135. Points 5 and 10 are on the midline, where the two
// halves meet.
constexpr OutlinePoint Outline[10] = {
    {0.66f, 0.15f},   {0.825f, 0.105f},   {0.825f, -0.105f}, {0.66f, -0.15f},  {0.0f, -0.135f},
    {-0.66f, -0.15f}, {-0.825f, -0.105f}, {-0.825f, 0.105f}, {-0.66f, 0.15f}, {0.0f, 0.135f},
};
// Triangles of the outline by point number (1-based, as Q1..Q10): the +axis half, then the rest.
constexpr int FrontHalf[4][3] = {{1, 3, 2}, {1, 4, 3}, {1, 4, 5}, {1, 5, 10}};
constexpr int BackHalf[4][3] = {{5, 6, 10}, {10, 6, 9}, {6, 7, 8}, {6, 8, 9}};

void PaintBoard(const Projection& projection, const StickMan::Skeleton& s, bool boardLoose) {
    const vec3 axis = s.at[Joint::BoardAxis];
    const vec3 across = vec3::Cross(axis, s.at[Joint::BoardNormal]);
    // Sized 11 so that the 1-based point numbers index it directly; entry 0 stays unused.
    vec3 q[11];
    for (int i = 0; i < 10; ++i) q[i + 1] = s.at[Joint::BoardCentre] + axis * Outline[i].along + across * Outline[i].across;
    for (const int(&t)[3] : FrontHalf) projection.Triangle(q[t[0]], q[t[1]], q[t[2]]);
    // A board that is not loose gets only its +axis half and no feet.
    if (!boardLoose) return;
    for (const int(&t)[3] : BackHalf) projection.Triangle(q[t[0]], q[t[1]], q[t[2]]);
    projection.Segment(s.at[Joint::ToeL], s.at[Joint::HeelL], 0.07f);
    projection.Segment(s.at[Joint::ToeR], s.at[Joint::HeelR], 0.07f);
}

void PaintBody(const Projection& projection, const StickMan::Skeleton& s) {
    const vec3* at = s.at;
    const vec3 chest = at[Joint::Chest];
    // The torso's outer strokes aim at points 70 percent of the way from the chest to the
    // shoulders.
    const vec3 sideL = chest + (at[Joint::ShoulderL] - chest) * 0.7f;
    const vec3 sideR = chest + (at[Joint::ShoulderR] - chest) * 0.7f;
    struct Bone {
        vec3 from, to;
        float radius;
    };
    // The torso strokes stop at 90 percent because their round ends add the radius: from pelvis to
    // chest is 0.6, so the middle one ends at 0.54 and its cap reaches 0.64.
    const Bone bones[] = {
        {at[Joint::HeelL], at[Joint::KneeL], 0.08f},
        {at[Joint::HeelR], at[Joint::KneeR], 0.08f},
        {at[Joint::KneeL], at[Joint::HipL], 0.1f},
        {at[Joint::KneeR], at[Joint::HipR], 0.1f},
        {at[Joint::HipL], at[Joint::HipL] + (sideL - at[Joint::HipL]) * 0.9f, 0.1f},
        {at[Joint::HipR], at[Joint::HipR] + (sideR - at[Joint::HipR]) * 0.9f, 0.1f},
        {at[Joint::Pelvis], at[Joint::Pelvis] + (chest - at[Joint::Pelvis]) * 0.9f, 0.1f},
        {at[Joint::ShoulderL], at[Joint::ElbowL], 0.065f},
        {at[Joint::ElbowL], at[Joint::HandL], 0.055f},
        {at[Joint::ShoulderR], at[Joint::ElbowR], 0.065f},
        {at[Joint::ElbowR], at[Joint::HandR], 0.055f},
        {chest, at[Joint::HeadTop], 0.1f},
    };
    for (const Bone& bone : bones) projection.Segment(bone.from, bone.to, bone.radius);
    // The head's disc is centred 0.6 * 0.25 = 0.15 above the chest along the spine.
    projection.Disc(chest + (at[Joint::HeadTop] - chest) * 0.6f, 0.13f);
}

// --- Drawing ------------------------------------------------------------------------------------

void Vertex(const vec3& p) { glVertex3f(p.x, p.y, p.z); }

void Strip(const StickMan::Skeleton& s, std::initializer_list<Joint> joints) {
    glBegin(GL_LINE_STRIP);
    for (Joint joint : joints) Vertex(s.at[joint]);
    glEnd();
}

void DrawWireframe(const StickMan::Skeleton& s) {
    glColor3f(0.0f, 1.0f, 0.0f);
    // Texture and state are settled before the first glBegin, as GL does not accept such changes
    // between glBegin and glEnd.
    Render::SetTexture(nullptr);
    Render::ApplyState();
    const vec3 axis = s.at[Joint::BoardAxis] * BoardHalfLength;
    const vec3 across = vec3::Cross(s.at[Joint::BoardAxis], s.at[Joint::BoardNormal]) * BoardHalfWidth;
    const vec3 centre = s.at[Joint::BoardCentre];
    // A line strip does not close itself, so the first corner is repeated as the fifth.
    glBegin(GL_LINE_STRIP);
    for (const vec3& corner : {centre + axis + across, centre + axis - across, centre - axis - across,
                               centre - axis + across, centre + axis + across})
        Vertex(corner);
    glEnd();
    Strip(s, {Joint::ToeL, Joint::HeelL, Joint::KneeL, Joint::HipL, Joint::Pelvis, Joint::HipR, Joint::KneeR,
              Joint::HeelR, Joint::ToeR});
    Strip(s, {Joint::Pelvis, Joint::Chest});
    Strip(s, {Joint::HandL, Joint::ElbowL, Joint::ShoulderL, Joint::Chest, Joint::ShoulderR, Joint::ElbowR,
              Joint::HandR});
    Strip(s, {Joint::Chest, Joint::HeadTop});
}

void RegisterFigureLoader() { Model::AddGModelLoader("stk", StickMan::Load); }
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterFigureLoader), true);

}  // namespace

// In part-number order, like MassTable and parts; Load pairs each file with the part of the same
// index.
const char* const StickMan::PartFiles[PartCount] = {
    "figure/board-and-feet.qvm", "figure/legll.qvm",  "figure/leglr.qvm",  "figure/legul.qvm",
    "figure/legur.qvm",          "figure/torsol.qvm", "figure/torsou.qvm", "figure/armll.qvm",
    "figure/armlr.qvm",          "figure/armul.qvm",  "figure/armur.qvm",
};

StickMan::StickMan() {
    radius = Radius;
    // Zeroes the whole array first, since InitialPose covers just its first 15 entries.
    std::fill(std::begin(pose), std::end(pose), 0.0f);
    std::copy(std::begin(InitialPose), std::end(InitialPose), pose);
}

StickMan::~StickMan() = default;

// The file's name is ignored: a figure is put together from the fixed PartFiles. If loading a part
// throws, figure frees those already loaded. A part that comes back null is left empty and Render
// skips it.
GModel* StickMan::Load(const char*) {
    auto figure = std::make_unique<StickMan>();
    for (int part = 0; part < PartCount; ++part) figure->parts[part].reset(Model::LoadGModel(PartFiles[part]));
    return figure.release();
}

void StickMan::SetPose(unsigned index, float value) {
    // The index is unsigned, so a negative argument turns into a large one and is ignored too.
    // Values are stored unchecked.
    if (index < PoseCount) pose[index] = value;
}

// Works from the hips and the board inward: the knees need hips and heels, the arms need the
// shoulders, which need the spine. The order of the assignments therefore matters. Y points up,
// and the left side lies toward +x in an unturned pose.
void StickMan::ComputeSkeleton(const float p[PoseCount], Skeleton& skeleton) {
    vec3* at = skeleton.at;
    const float twist = sinf(p[6]);
    // Squaring the sine shifts the pelvis toward -x whichever way the body twists. With the
    // initial entries 6 = 1.0 and 14 = 0.1 it lies at about (-0.149, 0, -0.09).
    at[Pelvis] = {-0.21f * twist * twist, 0.0f, -(0.3f * p[14] + 0.06f)};
    // The hips take 0.55 of the twist and the shoulders below take it whole, so a twist of 1
    // radian leaves 0.45 between them when the spine is upright.
    at[HipAxis] = Rot(XAxis, YAxis, 0.55f * p[6]);
    at[HipL] = at[Pelvis] + at[HipAxis] * 0.11f;
    at[HipR] = at[Pelvis] - at[HipAxis] * 0.11f;

    // The board is turned by yaw, pitch and roll in that order, and the later turns use axes
    // produced by the earlier ones. With all three at zero, its axis is X, side and t are Z, and
    // its normal is Y.
    const vec3 yawed = Rot(XAxis, YAxis, p[1]);
    const vec3 side = vec3::Cross(yawed, YAxis);
    at[BoardAxis] = Rot(yawed, side, p[2]);
    const vec3 t = Rot(side, at[BoardAxis], p[0]);
    at[BoardNormal] = vec3::Cross(t, at[BoardAxis]);
    at[BoardCentre] = {p[3], -p[4], p[5]};
    // The feet are splayed by 0.3 and 0.18 radians about the board's normal. Each is 0.25 long,
    // and its heel sits half of that behind the board's axis, which centres the foot across the
    // board.
    const vec3 g = Rot(t, at[BoardNormal], 0.3f), h = Rot(t, at[BoardNormal], 0.18f);
    at[HeelL] = at[BoardCentre] + at[BoardAxis] * 0.25f + at[BoardNormal] * 0.15f - g * 0.125f;
    at[HeelR] = at[BoardCentre] - at[BoardAxis] * 0.25f + at[BoardNormal] * 0.15f - h * 0.125f;
    at[ToeL] = at[HeelL] + g * 0.25f;
    at[ToeR] = at[HeelR] + h * 0.25f;

    // The knees turn half as far as the feet, splay included: with no board yaw that is 0.15 and
    // 0.09 radians. The 0.3 and 0.18 must stay equal to the foot angles above.
    at[KneeAxisL] = vec3::Cross(Rot(ZAxis, YAxis, (p[1] + 0.3f) * 0.5f), YAxis);
    at[KneeAxisR] = vec3::Cross(Rot(ZAxis, YAxis, (p[1] + 0.18f) * 0.5f), YAxis);
    at[KneeL] = Knee(at[HipL], at[HeelL], at[KneeAxisL]);
    at[KneeR] = Knee(at[HipR], at[HeelR], at[KneeAxisR]);

    at[Spine] = Rot(Rot(YAxis, ZAxis, p[13]), XAxis, p[14]);
    at[Chest] = at[Pelvis] + at[Spine] * 0.6f;
    // Takes the same two leans as the spine and then turns about it, which keeps the shoulder line
    // at right angles to the spine.
    at[ShoulderAxis] = Rot(Rot(Rot(XAxis, ZAxis, p[13]), XAxis, p[14]), at[Spine], p[6]);
    at[ShoulderL] = at[Chest] + at[ShoulderAxis] * 0.15f;
    at[ShoulderR] = at[Chest] - at[ShoulderAxis] * 0.15f;

    const vec3 across = vec3::Cross(at[ShoulderAxis], at[Spine]);
    // Entry 9 raises the left arm from the shoulder line toward the spine's direction: 0 points
    // straight out and a negative angle lowers it. The right arm mirrors this with the negated
    // cosine.
    const vec3 u = at[ShoulderAxis] * cosf(p[9]) + at[Spine] * sinf(p[9]);
    const vec3 w = at[ShoulderAxis] * -cosf(p[10]) + at[Spine] * sinf(p[10]);
    // The two axes are mirrored along with the arms, so equal angles in entries 11 and 12 swing
    // both arms toward the same side.
    at[ArmAxisL] = vec3::Cross(u, across);
    at[ArmAxisR] = vec3::Cross(w, across);
    const vec3 upperL = Rot(u, at[ArmAxisL], p[11]), upperR = Rot(w, at[ArmAxisR], p[12]);
    at[ElbowL] = at[ShoulderL] + upperL * ArmBone;
    at[ElbowR] = at[ShoulderR] + upperR * ArmBone;
    // The forearm continues the upper arm, turned further about the same axis. Entries 7 and 8
    // must lie between 0 and 0.65 for acosf: 0.65 makes the arm straight and 0 folds it back onto
    // itself.
    at[HandL] = at[ElbowL] + Rot(upperL, at[ArmAxisL], ElbowBend(p[7])) * ArmBone;
    at[HandR] = at[ElbowR] + Rot(upperR, at[ArmAxisR], ElbowBend(p[8])) * ArmBone;
    at[HeadTop] = at[Chest] + at[Spine] * 0.25f;
}

// Expects the skeleton as ComputeSkeleton leaves it, for PartCentre's fixed lower torso.
vec3 StickMan::CentreOfMass(const Skeleton& skeleton) {
    vec3 sum = ZeroVector;
    for (int part = 0; part < PartCount; ++part) sum += PartCentre(skeleton, part) * MassTable[part].mass;
    return sum * (1.0f / TotalMass);
}

matrix StickMan::PartFrame(const Skeleton& s, Part part) {
    const vec3* at = s.at;
    // A limb's Y axis runs from its lower joint up to its upper one, and the frame's origin is the
    // upper joint.
    auto along = [at](Joint upper, Joint lower) { return Unit(at[upper] - at[lower]); };
    // Removes the axis's component along the spine. The hip axis needs this because it turns about
    // the vertical while the spine leans; the shoulder axis is square to the spine already.
    auto square = [at](Joint axis) { return Unit(vec3::Cross(at[Spine], vec3::Cross(at[axis], at[Spine]))); };
    switch (part) {
        case Board: return matrix::FromTwoColumnsAndOrigin(at[BoardAxis], at[BoardNormal], at[BoardCentre]);
        case LowerLegL: return matrix::FromTwoColumnsAndOrigin(at[KneeAxisL], along(KneeL, HeelL), at[KneeL]);
        case UpperLegL: return matrix::FromTwoColumnsAndOrigin(at[KneeAxisL], along(HipL, KneeL), at[HipL]);
        case LowerLegR: return matrix::FromTwoColumnsAndOrigin(at[KneeAxisR], along(KneeR, HeelR), at[KneeR]);
        case UpperLegR: return matrix::FromTwoColumnsAndOrigin(at[KneeAxisR], along(HipR, KneeR), at[HipR]);
        case LowerTorso: return matrix::FromTwoColumnsAndOrigin(square(HipAxis), at[Spine], at[Pelvis]);
        case UpperTorso: return matrix::FromTwoColumnsAndOrigin(square(ShoulderAxis), at[Spine], at[Chest]);
        case UpperArmL: return matrix::FromTwoColumnsAndOrigin(at[ArmAxisL], along(ShoulderL, ElbowL), at[ShoulderL]);
        case ForearmL: return matrix::FromTwoColumnsAndOrigin(at[ArmAxisL], along(ElbowL, HandL), at[ElbowL]);
        // The right arm's axis is the mirror image of the left's, so it is negated to give both
        // arms' models the same orientation.
        case UpperArmR: return matrix::FromTwoColumnsAndOrigin(-at[ArmAxisR], along(ShoulderR, ElbowR), at[ShoulderR]);
        default: return matrix::FromTwoColumnsAndOrigin(-at[ArmAxisR], along(ElbowR, HandR), at[ElbowR]);
    }
}

void StickMan::GetMassProperties(vec3& offset, float& inverseMass, matrix33& inverseInertia) const {
    Skeleton skeleton;
    ComputeSkeleton(pose, skeleton);
    const vec3 centre = CentreOfMass(skeleton);
    matrix33 inertia = {ZeroVector, ZeroVector, ZeroVector};
    for (int part = 0; part < PartCount; ++part) {
        const MassEntry& entry = MassTable[part];
        // Parallel-axis rule: the part as a point mass at its distance from the common centre,
        // plus its own inertia turned into the body frame below. The skeleton stays uncentred, so
        // the centre is subtracted here.
        matrix33::AddInPlace(inertia, PointInertia(entry.mass, PartCentre(skeleton, part) - centre));
        const matrix33 own = {{entry.mass * entry.f[0], 0, 0}, {0, entry.mass * entry.f[1], 0}, {0, 0, entry.mass * entry.f[2]}};
        matrix33::AddInPlace(inertia, matrix33::Conjugate(InertiaFrame(skeleton, static_cast<Part>(part)), own));
    }
    matrix33::Invert(inertia);
    inverseInertia = inertia;
    inverseMass = 1.0f / TotalMass;
    // Points from the centre of mass to the skeleton's origin, which is what moves a skeleton
    // point into the centred frame.
    offset = -centre;
}

void StickMan::GetOffset(vec3& offset) const {
    Skeleton skeleton;
    ComputeSkeleton(pose, skeleton);
    offset = -CentreOfMass(skeleton);
}

vec3 StickMan::GetHandPosition(int hand) const {
    Skeleton skeleton;
    ComputeSkeleton(pose, skeleton);
    // Hand 0 is the left; other values give the right.
    return skeleton.at[hand == 0 ? HandL : HandR] - CentreOfMass(skeleton);
}

void StickMan::RenderShadow(bitmap32& image, const vec3& light, const vec3& up, bool boardLoose, float size) const {
    Skeleton skeleton;
    CentredSkeleton(pose, skeleton);
    std::fill(image.pixels, image.pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0u);
    // The image's width spans size units, and the same scale serves its height. At 64 pixels and
    // size 4, k is 16 and the centre of mass falls on pixel column 32. light and up must be
    // perpendicular unit vectors, or the figure comes out distorted.
    const float k = static_cast<float>(image.width) / size;
    const Projection projection = {&image, vec3::Cross(light, up) * k, up * k, static_cast<float>(image.width / 2),
                                   static_cast<float>(image.height / 2), k};
    PaintBoard(projection, skeleton, boardLoose);
    PaintBody(projection, skeleton);
}

void StickMan::Render(View& view, int clipFlags) {
    Skeleton skeleton;
    CentredSkeleton(pose, skeleton);
    if (Config::GetBool("FigureWireframe")) {
        DrawWireframe(skeleton);
        return;
    }
    // Kept so that parts are composed with the object's matrix and not with the previous part's.
    const matrix saved = view.worldToCamera;
    for (Part part : DrawOrder) {
        if (parts[part] == nullptr) continue;
        const matrix frame = PartFrame(skeleton, part);
        // The part's frame goes into both the view and GL's matrix: GL places the vertices, while
        // models such as StaticLOD read their depth from the view.
        matrix::Compose(view.worldToCamera, saved, frame);
        glPushMatrix();
        Render::MultMatrix(frame);
        parts[part]->Render(view, clipFlags);
        glPopMatrix();
    }
    // Gives the caller its view back as it was passed in.
    view.worldToCamera = saved;
}
