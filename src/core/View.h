#pragma once
// One viewport's camera for one frame: the world-to-camera transform, the depth range, the six
// frustum planes in camera space and the perspective constants, with the frustum tests that the
// terrain and the objects cull by.
//
// Camera space is that of matrix::SetView: x = (up × forward)·v, y = up·v, z = depth along the
// viewing axis. A plane mask has bit k set when a shape is wholly inside plane k:
//   bit 0 near (z > near), 1 and 2 the sides at positive and negative camera x,
//   3 and 4 the sides at positive and negative camera y, 5 far (z < far).

#include "core/Geometry.h"

struct View {
    // A point p is inside when normal·p > d.
    struct Plane {
        vec3 normal;
        float d;
    };
    static constexpr int PlaneCount = 6;
    static constexpr int NearPlane = 0;
    static constexpr int FarPlane = 5;
    static constexpr int InsideAll = 63;  // mask of a shape inside all six planes
    static constexpr int Outside = -1;    // result for a shape wholly outside one plane
    static constexpr float DefaultNear = 1.0f;
    static constexpr float DefaultFar = 30000.0f;

    int viewCounter;  // one number per viewport drawn: models do per-view work once per number
    int time;         // game time in ms of the last input sample
    matrix worldToCamera;       // drawing steps move it to their object's frame and put it back
    matrix frameWorldToCamera;  // the same transform as the frame set it
    vec3 cameraPosition;        // world coordinates
    float zNear;
    float zFar;
    float inverseDepthRange;  // 1 / (zFar − zNear)
    Plane planes[PlaneCount];
    float scaleX, scaleY;    // pixels per unit of camera x / z and y / z
    float centreX, centreY;  // the screen point on the viewing axis

    // Both transforms := matrix::SetView (forward, up, position); the camera position := position.
    static void SetCamera(View& view, const vec3& forward, const vec3& up, const vec3& position);
    // The planes, scales and centre for the setting "ViewAngle" (horizontal, in degrees, kept
    // within 1 to 179) on the whole screen and this viewport's aspect; depth range as DefaultNear
    // and DefaultFar.
    static void SetFrustum(View& view, float viewAngleDegrees, int screenWidth, int screenHeight,
                           int viewportWidth, int viewportHeight);
    // Near, far, the inverse depth range and the d of the near and far planes (the depth passes).
    static void SetDepthRange(View& view, float zNear, float zFar);

    // World direction (not normalised) of the ray through screen point (sx, sy).
    static vec3 ScreenToDirection(const View& view, float sx, float sy);
    // Mask of the planes that every corner of the box (taken through worldToCamera) is inside, or
    // Outside when some plane has no corner inside; planes in knownMask count as inside untested.
    static int ClassifyBox(const vec3& boxMin, const vec3& boxMax, const View& view, int knownMask);
    // knownMask plus the planes the sphere is wholly inside, or Outside when it is wholly outside
    // one; planes in knownMask are not tested. The planes are in the sphere's space.
    static int ClassifySphere(const vec3& centre, const Plane planes[PlaneCount], int knownMask, float radius);
    // As ClassifySphere, with the radius given squared.
    static int ClassifySphereSq(const vec3& centre, const Plane planes[PlaneCount], int knownMask,
                                float radiusSquared);
    // In place: planes in the space that m maps into become planes in the space it maps from
    // (with worldToCamera, camera-space planes become world-space planes). m must be a rotation
    // without scale plus a translation.
    static void TransformPlanes(Plane planes[PlaneCount], const matrix& m);
};
