#pragma once
// Value types for positions, directions, rotations and rigid transforms, all in single-precision
// floats and free of allocation: the terrain, the objects, the physics and the cameras share them.
//
// Conventions everyone relies on:
// - y is up; x and z span the terrain.
// - matrix33 holds three column vectors X, Y, Z: the local axes in the parent frame, so
//   m·v = v.x·X + v.y·Y + v.z·Z. "M[r][c]" below means component r of column c.
// - matrix is a matrix33 R followed by an origin: p maps to R·p + origin. Handed to OpenGL it is
//   the column-major 4x4 {X, 0, Y, 0, Z, 0, origin, 1}; nothing is transposed.
// - quaternion is (w, x, y, z), scalar first; a unit q rotates v as q·v·q* (Hamilton product).
// Operations are static members, so calls read vec3::Cross(a, b); "in place" ones change their
// first argument.

#include <cmath>

struct vec3 {
    float x, y, z;

    static vec3 Add(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static vec3 Sub(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static vec3 Negate(const vec3& a) { return {-a.x, -a.y, -a.z}; }
    static vec3 Scale(const vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    static void ScaleInPlace(vec3& a, float s) { a = Scale(a, s); }
    static float Dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static vec3 Cross(const vec3& a, const vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float MagnitudeSquared(const vec3& a) { return Dot(a, a); }
    static float Magnitude(const vec3& a) { return sqrtf(MagnitudeSquared(a)); }
    // Unit length in place; shorter than 1e-7 becomes (1, 0, 0) so callers always get a direction.
    static void Normalize(vec3& a) {
        float length = Magnitude(a);
        if (length < 1e-7f) {
            a = {1.0f, 0.0f, 0.0f};
            return;
        }
        ScaleInPlace(a, 1.0f / length);
    }
    // True when a component's magnitude exceeds 1e7 or is not a number: the vector is unusable.
    static bool IsOutOfRange(const vec3& a) {
        const float limit = 1e7f;
        return !(fabsf(a.x) <= limit && fabsf(a.y) <= limit && fabsf(a.z) <= limit);
    }
    // v rotated by angle radians, right-handed about the unit-length axis.
    static vec3 RotateAboutAxis(const vec3& v, const vec3& axis, float angle);
};

inline vec3 operator+(const vec3& a, const vec3& b) { return vec3::Add(a, b); }
inline vec3 operator-(const vec3& a, const vec3& b) { return vec3::Sub(a, b); }
inline vec3 operator-(const vec3& a) { return vec3::Negate(a); }
inline vec3 operator*(const vec3& a, float s) { return vec3::Scale(a, s); }
inline vec3 operator*(float s, const vec3& a) { return vec3::Scale(a, s); }
inline vec3& operator+=(vec3& a, const vec3& b) { return a = a + b; }
inline vec3& operator-=(vec3& a, const vec3& b) { return a = a - b; }
inline vec3& operator*=(vec3& a, float s) { return a = a * s; }

// Compile-time constants, so no static initialiser can see them unset; together, in this order,
// they are the identity transform.
inline constexpr vec3 XAxis{1.0f, 0.0f, 0.0f};
inline constexpr vec3 YAxis{0.0f, 1.0f, 0.0f};
inline constexpr vec3 ZAxis{0.0f, 0.0f, 1.0f};
inline constexpr vec3 ZeroVector{0.0f, 0.0f, 0.0f};

struct matrix33 {
    vec3 X, Y, Z;  // columns

    static matrix33 Identity() { return {XAxis, YAxis, ZAxis}; }
    static matrix33 FromColumns(const vec3& x, const vec3& y, const vec3& z) { return {x, y, z}; }
    // Z = x × y; nothing is normalised.
    static matrix33 FromTwoColumns(const vec3& x, const vec3& y) { return {x, y, vec3::Cross(x, y)}; }
    // m·v.
    static vec3 Apply(const matrix33& m, const vec3& v) { return v.x * m.X + v.y * m.Y + v.z * m.Z; }
    // mᵀ·v: the inverse of Apply for a rotation.
    static vec3 ApplyTransposed(const matrix33& m, const vec3& v) {
        return {vec3::Dot(m.X, v), vec3::Dot(m.Y, v), vec3::Dot(m.Z, v)};
    }
    static matrix33 Transpose(const matrix33& m) {
        return {{m.X.x, m.Y.x, m.Z.x}, {m.X.y, m.Y.y, m.Z.y}, {m.X.z, m.Y.z, m.Z.z}};
    }
    // a·b: applies b, then a.
    static matrix33 Multiply(const matrix33& a, const matrix33& b) {
        return {Apply(a, b.X), Apply(a, b.Y), Apply(a, b.Z)};
    }
    // All nine elements times s.
    static void ScaleInPlace(matrix33& m, float s) { m = {m.X * s, m.Y * s, m.Z * s}; }
    // Element-wise m := m + n.
    static void AddInPlace(matrix33& m, const matrix33& n) { m = {m.X + n.X, m.Y + n.Y, m.Z + n.Z}; }
    // m := m·nᵀ.
    static void MultiplyTransposedInPlace(matrix33& m, const matrix33& n) { m = Multiply(m, Transpose(n)); }
    // a·b·aᵀ: takes a tensor (an inertia matrix) from a's local frame into the parent frame.
    static matrix33 Conjugate(const matrix33& a, const matrix33& b) {
        matrix33 result = Multiply(a, b);
        MultiplyTransposedInPlace(result, a);
        return result;
    }
    // General inverse in place (Gauss–Jordan with partial pivoting); a singular matrix, or one
    // whose inverse is not representable, becomes the identity.
    static void Invert(matrix33& m);
};

struct matrix {
    matrix33 R;
    vec3 origin;

    matrix() = default;
    matrix(const matrix33& rotation, const vec3& origin) : R(rotation), origin(origin) {}
    // The transform that applies b, then a (as Compose).
    matrix(const matrix& a, const matrix& b)
        : R(matrix33::Multiply(a.R, b.R)), origin(matrix33::Apply(a.R, b.origin) + a.origin) {}

    static matrix Identity() { return {matrix33::Identity(), ZeroVector}; }
    // X = x, Y = y, Z = x × y.
    static matrix FromTwoColumnsAndOrigin(const vec3& x, const vec3& y, const vec3& origin) {
        return {matrix33::FromTwoColumns(x, y), origin};
    }
    // World-to-camera transform: camera x = up × forward, camera y = up, camera z = the forward
    // direction made perpendicular to up (the depth the projection divides by). Neither argument
    // is normalised here.
    static matrix SetView(const vec3& forward, const vec3& up, const vec3& position) {
        vec3 side = vec3::Cross(up, forward);
        vec3 depth = vec3::Cross(side, up);
        matrix33 rows = {side, up, depth};
        return {matrix33::Transpose(rows), -matrix33::ApplyTransposed(rows, position)};
    }
    // R·p + origin.
    static vec3 TransformPoint(const matrix& m, const vec3& p) { return matrix33::Apply(m.R, p) + m.origin; }
    // Same as TransformPoint.
    static vec3 ApplyPoint(const matrix& m, const vec3& p) { return TransformPoint(m, p); }
    // R·v.
    static vec3 TransformDirection(const matrix& m, const vec3& v) { return matrix33::Apply(m.R, v); }
    // Rᵀ·(p − origin).
    static vec3 InverseTransformPoint(const matrix& m, const vec3& p) {
        return matrix33::ApplyTransposed(m.R, p - m.origin);
    }
    // Rᵀ·v.
    static vec3 InverseTransformDirection(const matrix& m, const vec3& v) { return matrix33::ApplyTransposed(m.R, v); }
    // out := the transform that applies b, then a; out may be a or b.
    static void Compose(matrix& out, const matrix& a, const matrix& b) { out = matrix(a, b); }
    // Inverse in place of a rotation without scale: R := Rᵀ, origin := −R·origin.
    static void InvertOrthonormal(matrix& m) {
        m.R = matrix33::Transpose(m.R);
        m.origin = -matrix33::Apply(m.R, m.origin);
    }
    // Moves the origin along the matrix's own axes: origin += R·v.
    static void TranslateLocal(matrix& m, const vec3& v) { m.origin += matrix33::Apply(m.R, v); }
};

struct quaternion {
    float w, x, y, z;

    static quaternion Identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
    // The rotation matrix of a unit quaternion.
    static matrix33 ToMatrix(const quaternion& q) {
        return {{1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)},
                {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)},
                {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)}};
    }
    // The unit quaternion of a rotation matrix (trace method).
    static quaternion FromMatrix(const matrix33& m);
    // (cos(angle/2), axis·sin(angle/2)); the axis is not normalised.
    static quaternion FromAxisAngle(const vec3& axis, float angle) {
        float s = sinf(angle * 0.5f);
        return {cosf(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
    }
    // Hamilton product a⊗b: rotates by b, then by a.
    static quaternion Multiply(const quaternion& a, const quaternion& b) {
        return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    }
    // Unit length in place; a length² of at most 1e-14 becomes the identity.
    static void Normalize(quaternion& q) {
        float lengthSquared = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
        if (!(lengthSquared > 1e-14f)) {
            q = Identity();
            return;
        }
        float length = sqrtf(lengthSquared);
        q = {q.w / length, q.x / length, q.y / length, q.z / length};
    }
    // Spherical interpolation along the shorter arc from a (t = 0) to b (t = 1), normalised.
    static quaternion Slerp(const quaternion& a, const quaternion& b, float t);
};
