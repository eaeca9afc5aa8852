/*
 * Answers height and ray questions by walking down the node tree to single quadrants, whose corner
 * heights QuadrantPatch collects. GetHeight follows one path through whatever children exist and
 * blends the four corners at its end. CheckRay may try several branches: CheckRaySquare drops
 * nodes whose bounding sphere the line misses, enters only children marked static, and intersects
 * the patches of the other quadrants. A miss is -1 throughout, which no accepted t can equal.
 */
#include "terrain/TerrainMeshQuery.h"

#include <algorithm>
#include <cmath>

#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"

namespace TerrainMesh {
namespace {

constexpr float RayEpsilon = 1e-7f;
// Points further out than this all choose the same border quadrants; clamping keeps the
// conversion to an integer defined.
constexpr float FarOutside = 1.0e6f;

// The bilinear patch of one quadrant, heights in mesh units.
struct Patch {
    int qx, qz, side;
    float northWest, northEast, southWest, southEast;
};

// The node's half side h is the quadrant's full side: a level 3 node at (0, 0) spans 16 units, and
// its quadrant 0 starts at (8, 0) with side 8. The record's corners run north-east, north-west,
// south-west, south-east.
Patch QuadrantPatch(const qcorner& record, int quadrant) {
    const qsquare& s = *record.square;
    const int h = 1 << record.level;
    const float c0 = record.corner[0], c1 = record.corner[1], c2 = record.corner[2], c3 = record.corner[3];
    const float centre = s.height[CentreHeight];
    const float e = s.height[EdgeHeight(East)], n = s.height[EdgeHeight(North)];
    const float w = s.height[EdgeHeight(West)], so = s.height[EdgeHeight(South)];
    const int x0 = record.x0, z0 = record.z0;
    switch (quadrant) {
        case 0: return {x0 + h, z0, h, n, c0, centre, e};
        case 1: return {x0, z0, h, c1, n, w, centre};
        case 2: return {x0, z0 + h, h, w, centre, c2, so};
        default: return {x0 + h, z0 + h, h, centre, e, so, c3};
    }
}

// Ties to even; NaN counts as 0.
int NearestInteger(float value) {
    if (!(value == value)) return 0;
    return static_cast<int>(nearbyintf(std::clamp(value, -FarOutside, FarOutside)));
}

bool Accepted(float t, float px, float pz, const vec3& d, float side) {
    // Written as a negation so that a NaN t is refused too.
    if (!(t >= 0.0f)) return false;
    const float u = (d.x * t + px) / side, v = (d.z * t + pz) / side;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

// The patch as y = NW + a X + b Z + e X Z met by the ray: A t^2 + B t + C = 0.
float IntersectPatch(const Patch& patch, const vec3& o, const vec3& d) {
    const float s = static_cast<float>(patch.side);
    const float nw = patch.northWest * VertexYScale, ne = patch.northEast * VertexYScale;
    const float sw = patch.southWest * VertexYScale, se = patch.southEast * VertexYScale;
    // World heights NW 0, NE 8, SW 0, SE 16 on a side of 8 give a = 1, b = 0, e = 0.125; the
    // south-east corner is then 8 + 0.125 * 64 = 16.
    const float a = (ne - nw) / s, b = (sw - nw) / s, e = (se + nw - ne - sw) / (s * s);
    const float px = o.x - static_cast<float>(patch.qx), pz = o.z - static_cast<float>(patch.qz);
    const float A = e * d.x * d.z;
    const float B = e * (px * d.z + pz * d.x) + a * d.x + b * d.z - d.y;
    const float C = e * px * pz + a * px + b * pz + nw - o.y;
    // The t^2 term vanishes when the patch has no twist or the ray keeps x or z constant; the
    // linear equation avoids dividing by a tiny 2A.
    if (fabsf(A) <= RayEpsilon) {
        if (fabsf(B) <= RayEpsilon) return -1.0f;
        const float t = -C / B;
        return Accepted(t, px, pz, d, s) ? t : -1.0f;
    }
    const float D = B * B - 4.0f * A * C;
    if (D < 0.0f) return -1.0f;
    const float r = sqrtf(D);
    const float t1 = -(B + r) / (2.0f * A);
    if (Accepted(t1, px, pz, d, s)) return t1;
    const float t2 = (r - B) / (2.0f * A);
    return Accepted(t2, px, pz, d, s) ? t2 : -1.0f;
}

// The whole line, not only the forward half, is tested against the node's bounding sphere.
bool MissesBoundingSphere(const qcorner& record, const vec3& o, const vec3& d) {
    const qsquare& s = *record.square;
    const float h = static_cast<float>(1 << record.level);
    // With minimum 2 and maximum 5 the centre height is 56 and halfHeight 24, covering world
    // heights 32 to 80.
    const vec3 centre = {static_cast<float>(record.x0) + h, static_cast<float>((s.minimum + s.maximum) * 8),
                         static_cast<float>(record.z0) + h};
    const float halfHeight = static_cast<float>((s.maximum - s.minimum) * 8);
    const float radiusSquared = halfHeight * halfHeight + 2.0f * h * h;
    const vec3 w = o - centre;
    // Taking away the part of w along d leaves the perpendicular from the line to the centre,
    // which holds only for a unit d.
    const vec3 p = w - vec3::Dot(w, d) * d;
    return vec3::MagnitudeSquared(p) > radiusSquared;
}

float CheckRaySquare(const qcorner& record, const vec3& o, const vec3& d) {
    if (MissesBoundingSphere(record, o, d)) return -1.0f;
    const qsquare& s = *record.square;
    for (int k = 0; k < 4; ++k) {
        const qsquare* child = Square(s.child[k]);
        // A child without the static mark is passed over for this node's own patch, so nodes made
        // by the level of detail do not affect the result.
        const float t = child != nullptr && (child->countsAndMarks & StaticMark) != 0
                            ? CheckRaySquare(ChildCorner(record, s, k), o, d)
                            : IntersectPatch(QuadrantPatch(record, k), o, d);
        if (t != -1.0f) return t;
    }
    return -1.0f;
}

}  // namespace

float GetVertexYScale() { return VertexYScale; }

float GetHeight(float x, float z) {
    if (GetRoot() == nullptr) return 0.0f;
    // 3.7 gives 3; a whole coordinate may come out one lower, as 3.0 gives 2, but such a point can
    // only fall on the edge two quadrants share.
    const int ix = NearestInteger(x - 0.5f), iz = NearestInteger(z - 0.5f);
    qcorner record = GetRootCorner();
    for (;;) {
        const int h = 1 << record.level;
        int quadrant = ix < record.x0 + h ? NorthWestQuadrant : NorthEastQuadrant;
        // Swaps a north quadrant for the one south of it: 1 becomes 2 and 0 becomes 3.
        if (iz >= record.z0 + h) quadrant = (quadrant + 2) ^ 1;
        const qsquare& s = *record.square;
        if (s.child[quadrant] != NoSquare) {
            record = ChildCorner(record, s, quadrant);
            record.parent = nullptr;  // the descent never looks back
            continue;
        }
        const Patch p = QuadrantPatch(record, quadrant);
        const float side = static_cast<float>(p.side);
        const float u = (x - static_cast<float>(p.qx)) / side, v = (z - static_cast<float>(p.qz)) / side;
        // Corners NW 0, NE 16, SW 32, SE 48 at u = 0.5, v = 0.25 blend to 8 * 0.75 + 40 * 0.25 =
        // 16 mesh units, or 1 world unit.
        return ((p.northWest * (1.0f - u) + p.northEast * u) * (1.0f - v) + (p.southWest * (1.0f - u) + p.southEast * u) * v) *
               VertexYScale;
    }
}

float CheckRay(const vec3& origin, const vec3& direction) {
    if (GetRoot() == nullptr) return -1.0f;
    return CheckRaySquare(GetRootCorner(), origin, direction);
}

}  // namespace TerrainMesh
