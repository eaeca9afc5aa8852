/*
 * Sets up a viewport's camera and tests boxes and spheres against its six planes. SetCamera
 * supplies the transform, SetFrustum the planes and projection constants. ClassifyBox brings
 * corners into camera space, while the sphere tests take planes that TransformPlanes can first
 * move into the sphere's space. A returned mask can serve as knownMask for shapes inside the
 * tested one, which skips the planes already passed.
 */
#include "core/View.h"

#include <algorithm>

namespace {

const float Pi = 3.14159265358979f;

bool IsKnown(int mask, int plane) { return (mask & (1 << plane)) != 0; }

// Positive inside; a true length only for unit normals, which the radius tests rely on.
float Distance(const View::Plane& plane, const vec3& p) { return vec3::Dot(plane.normal, p) - plane.d; }

}  // namespace

void View::SetCamera(View& view, const vec3& forward, const vec3& up, const vec3& position) {
    view.worldToCamera = matrix::SetView(forward, up, position);
    view.frameWorldToCamera = view.worldToCamera;
    view.cameraPosition = position;
}

void View::SetFrustum(View& view, float viewAngleDegrees, int screenWidth, int screenHeight, int viewportWidth,
                      int viewportHeight) {
    // Outside this range tan h is zero or unbounded and every projection constant would be too.
    float angle = std::min(std::max(viewAngleDegrees, 1.0f), 179.0f);
    float h = angle * Pi / 360.0f;
    float aspect = static_cast<float>(std::max(viewportHeight, 1)) / static_cast<float>(std::max(viewportWidth, 1));
    float v = atanf(aspect * tanf(h));
    float cosH = cosf(h), sinH = sinf(h), cosV = cosf(v), sinV = sinf(v);
    view.planes[0] = {{0.0f, 0.0f, 1.0f}, 0.0f};
    // Inside means z sin h > x cos h, that is x < z tan h; d is 0 because the side planes pass
    // through the camera.
    view.planes[1] = {{-cosH, 0.0f, sinH}, 0.0f};
    view.planes[2] = {{cosH, 0.0f, sinH}, 0.0f};
    view.planes[3] = {{0.0f, -cosV, sinV}, 0.0f};
    view.planes[4] = {{0.0f, cosV, sinV}, 0.0f};
    view.planes[5] = {{0.0f, 0.0f, -1.0f}, 0.0f};
    // Has to follow the plane assignments, which set the near and far d to 0.
    SetDepthRange(view, DefaultNear, DefaultFar);
    view.scaleX = (static_cast<float>(screenWidth) - 0.6f) * 0.5f / tanf(h);
    view.scaleY = view.scaleX;
    view.centreX = (static_cast<float>(screenWidth) + 1.0f) * 0.5f;
    view.centreY = (static_cast<float>(screenHeight) + 1.0f) * 0.5f;
}

void View::SetDepthRange(View& view, float zNear, float zFar) {
    view.zNear = zNear;
    view.zFar = zFar;
    view.inverseDepthRange = 1.0f / (zFar - zNear);
    view.planes[NearPlane].d = zNear;
    // The far normal points back along z, so -z > -zFar means z < zFar.
    view.planes[FarPlane].d = -zFar;
}

vec3 View::ScreenToDirection(const View& view, float sx, float sy) {
    // Undoes the projection at depth 1. A 640-pixel screen at 90 degrees has scaleX 319.7 and
    // centreX 320.5, so sx = 0.8 gives x = 1: positive camera x lies to the left.
    vec3 camera = {(view.centreX - sx) / view.scaleX, (view.centreY - sy) / view.scaleY, 1.0f};
    return matrix::InverseTransformDirection(view.worldToCamera, camera);
}

int View::ClassifyBox(const vec3& boxMin, const vec3& boxMax, const View& view, int knownMask) {
    int all = -1;
    int any = 0;
    for (int corner = 0; corner < 8; ++corner) {
        vec3 world = {(corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                      (corner & 4) ? boxMax.z : boxMin.z};
        vec3 p = matrix::TransformPoint(view.worldToCamera, world);
        int inside = knownMask;
        for (int k = 0; k < PlaneCount; ++k)
            if (!IsKnown(knownMask, k) && Distance(view.planes[k], p) > 0.0f) inside |= 1 << k;
        all &= inside;
        any |= inside;
    }
    // A bit missing from any means all eight corners fail that plane; a box that passes may still
    // miss the frustum near its edges.
    return any == InsideAll ? all : Outside;
}

int View::ClassifySphere(const vec3& centre, const Plane planes[PlaneCount], int knownMask, float radius) {
    int mask = knownMask;
    for (int k = 0; k < PlaneCount; ++k) {
        if (IsKnown(knownMask, k)) continue;
        float e = Distance(planes[k], centre);
        if (e < -radius) return Outside;
        if (e > radius) mask |= 1 << k;
    }
    return mask;
}

int View::ClassifySphereSq(const vec3& centre, const Plane planes[PlaneCount], int knownMask, float radiusSquared) {
    int mask = knownMask;
    for (int k = 0; k < PlaneCount; ++k) {
        if (IsKnown(knownMask, k)) continue;
        float e = Distance(planes[k], centre);
        // Squaring drops the sign, so it is checked after: with radiusSquared 4, e = 3 sets the
        // bit, -3 is Outside and 1 straddles.
        if (e * e > radiusSquared) {
            if (e < 0.0f) return Outside;
            mask |= 1 << k;
        }
    }
    return mask;
}

void View::TransformPlanes(Plane planes[PlaneCount], const matrix& m) {
    for (int k = 0; k < PlaneCount; ++k) {
        Plane& plane = planes[k];
        vec3 normal = matrix33::ApplyTransposed(m.R, plane.normal);
        // With a unit normal, normal * d is a point on the plane. If m only adds 5 to z, the plane
        // z > 1 becomes z > -4.
        vec3 onPlane = matrix::InverseTransformPoint(m, plane.normal * plane.d);
        plane = {normal, vec3::Dot(normal, onPlane)};
    }
}
