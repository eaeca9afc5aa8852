#include "world/Collision.h"

#include <algorithm>
#include <cmath>

namespace Collision {
namespace {

constexpr float ShortestExit = 0.005f;
constexpr float NearlyVertical = 0.005f;  // horizontal part of delta, squared
constexpr float NotMoving = 1e-7f;        // along one axis

// Where the sweep is within one pair of parallel faces, with the normal of the face it enters by.
struct Interval {
    float in, out;
    vec3 normal;
};

// The faces lo and hi across axis; false when the sweep never lies between them.
bool AxisInterval(float start, float delta, float lo, float hi, const vec3& axis, Interval* interval) {
    if (fabsf(delta) < NotMoving) {
        if (start < lo || start > hi) return false;
        *interval = {-Unbounded, Unbounded, start < 0.0f ? -axis : axis};
        return true;
    }
    float ta = (lo - start) / delta, tb = (hi - start) / delta;
    *interval = ta < tb ? Interval{ta, tb, -axis} : Interval{tb, ta, axis};
    return true;
}

bool Accept(Contact& out, const CollisionQuery& query, float enter, float exit, const vec3& normal) {
    if (exit < ShortestExit || enter > query.tLimit) return false;
    enter = std::max(enter, 0.0f);
    out = {enter, exit, query.start + query.delta * enter, normal};
    return true;
}

}  // namespace

bool IntersectCylinder(Contact& out, const CollisionQuery& query, const float size[2], float* entry) {
    const vec3& s = query.start;
    const vec3& d = query.delta;
    float halfHeight = size[0] * 0.5f, radius = size[1];
    float a = d.x * d.x + d.z * d.z;
    float b = 2.0f * (d.x * s.x + d.z * s.z);
    float c = s.x * s.x + s.z * s.z - radius * radius;
    float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) return false;

    Interval radial;
    float radialEntry;  // a nearly vertical sweep's radius bounds nothing: its entry of 0 is a clamp
    if (a > NearlyVertical) {
        float root = sqrtf(discriminant);
        radial = {(-b - root) / (2.0f * a), (-b + root) / (2.0f * a), {}};
        radialEntry = radial.in;
        radial.normal = {s.x + d.x * radial.in, 0.0f, s.z + d.z * radial.in};
    } else {
        if (c > 0.0f) return false;
        // Within the radius all along: a fall of any length meets the top.
        radial = {0.0f, Unbounded, {s.x, 0.0f, s.z}};
        radialEntry = -Unbounded;
    }
    vec3::Normalize(radial.normal);

    Interval slab;
    if (!AxisInterval(s.y, d.y, -halfHeight, halfHeight, YAxis, &slab)) return false;
    // AxisInterval names the face entered from below -Y and from above +Y, as wanted here.
    if (slab.in > radial.out || radial.in > slab.out) return false;

    bool byRadius = slab.in <= radial.in;  // a tie goes to the radial normal
    float enter = byRadius ? radial.in : slab.in;
    float exit = std::min(radial.out, slab.out);
    if (!Accept(out, query, enter, exit, byRadius ? radial.normal : slab.normal)) return false;
    if (entry != nullptr) *entry = std::max(slab.in, radialEntry);
    return true;
}

bool IntersectBox(Contact& out, const CollisionQuery& query, const vec3 box[2], float* entry) {
    const vec3& s = query.start;
    const vec3& d = query.delta;
    Interval x, y, z;
    if (!AxisInterval(s.x, d.x, box[0].x, box[1].x, XAxis, &x)) return false;
    if (!AxisInterval(s.y, d.y, box[0].y, box[1].y, YAxis, &y)) return false;
    if (!AxisInterval(s.z, d.z, box[0].z, box[1].z, ZAxis, &z)) return false;

    if (x.in > y.out || x.out < y.in) return false;
    Interval both = x.in > y.in ? x : y;  // a tie goes to y
    both.out = std::min(x.out, y.out);

    if (both.in > z.out || both.out < z.in) return false;
    if (both.in <= z.in) {  // a tie goes to z
        both.in = z.in;
        both.normal = z.normal;
    }
    both.out = std::min(both.out, z.out);
    if (!Accept(out, query, both.in, both.out, both.normal)) return false;
    if (entry != nullptr) *entry = both.in;
    return true;
}

}  // namespace Collision
