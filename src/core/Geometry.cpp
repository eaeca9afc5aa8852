/*
 * Rotates vectors, inverts 3x3 matrices, and converts and blends quaternions. The matrix code
 * first copies the column vectors X, Y and Z into a [row][column] array, so that rows can be
 * swapped and axes chosen by index. The quaternion code relies on unit length, which Slerp
 * restores in its result.
 */
#include "core/Geometry.h"

#include <utility>

namespace {

using Elements = float[3][3];  // [row][column]

void ToElements(const matrix33& m, Elements e) {
    const vec3* columns[3] = {&m.X, &m.Y, &m.Z};
    for (int c = 0; c < 3; ++c) {
        e[0][c] = columns[c]->x;
        e[1][c] = columns[c]->y;
        e[2][c] = columns[c]->z;
    }
}

// Each inner brace is one column, read down the rows.
matrix33 FromElements(const Elements e) {
    return {{e[0][0], e[1][0], e[2][0]}, {e[0][1], e[1][1], e[2][1]}, {e[0][2], e[1][2], e[2][2]}};
}

bool IsFinite(const Elements e) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(e[r][c])) return false;
    return true;
}

// This is the inverse rotation only for a quaternion of unit length.
quaternion Conjugate(const quaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

}  // namespace

vec3 vec3::RotateAboutAxis(const vec3& v, const vec3& axis, float angle) {
    quaternion q = quaternion::FromAxisAngle(axis, angle);
    quaternion r = quaternion::Multiply(quaternion::Multiply(q, {0.0f, v.x, v.y, v.z}), Conjugate(q));
    return {r.x, r.y, r.z};
}

// Gauss-Jordan elimination: each row step that turns a into the identity is also applied to
// inverse, which starts as the identity and ends as the result.
void matrix33::Invert(matrix33& m) {
    Elements a;
    ToElements(m, a);
    Elements inverse = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row)
            if (fabsf(a[row][col]) > fabsf(a[pivot][col])) pivot = row;
        // The pivot is the largest entry left in the column, so zero means the matrix is singular.
        if (a[pivot][col] == 0.0f) {
            m = Identity();
            return;
        }
        std::swap(a[pivot], a[col]);
        std::swap(inverse[pivot], inverse[col]);
        // Copied first, because the loop turns a[col][col] into 1 and the later entries still need
        // the old value; factor below is copied for the same reason.
        float divisor = a[col][col];
        for (int k = 0; k < 3; ++k) {
            a[col][k] /= divisor;
            inverse[col][k] /= divisor;
        }
        for (int row = 0; row < 3; ++row) {
            if (row == col) continue;
            float factor = a[row][col];
            for (int k = 0; k < 3; ++k) {
                a[row][k] -= factor * a[col][k];
                inverse[row][k] -= factor * inverse[col][k];
            }
        }
    }
    // A pivot that is tiny but not zero can overflow; such a matrix is as unusable as a singular one.
    m = IsFinite(inverse) ? FromElements(inverse) : Identity();
}

quaternion quaternion::FromMatrix(const matrix33& rotation) {
    Elements m;
    ToElements(rotation, m);
    float trace = m[0][0] + m[1][1] + m[2][2];
    // Here r is at least 1, so the division is well conditioned. The identity has trace 3, giving
    // r = 2 and w = 1.
    if (trace >= 0.0f) {
        float r = sqrtf(trace + 1.0f);
        float h = 0.5f / r;
        return {r * 0.5f, (m[2][1] - m[1][2]) * h, (m[0][2] - m[2][0]) * h, (m[1][0] - m[0][1]) * h};
    }
    // Work from the largest diagonal element, so r stays well away from zero.
    bool yOverX = m[0][0] < m[1][1];
    float largerXY = yOverX ? m[1][1] : m[0][0];
    int i = m[2][2] > largerXY ? 2 : (yOverX ? 1 : 0);
    int j = (i + 1) % 3;
    int k = (i + 2) % 3;
    // A half turn about X has the diagonal 1, -1, -1: i is 0, r is 2, x becomes 1 and w becomes 0.
    float r = sqrtf(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float h = 0.5f / r;
    float v[3];
    v[i] = r * 0.5f;
    v[j] = (m[j][i] + m[i][j]) * h;
    v[k] = (m[k][i] + m[i][k]) * h;
    return {(m[k][j] - m[j][k]) * h, v[0], v[1], v[2]};
}

quaternion quaternion::Slerp(const quaternion& a, const quaternion& b, float t) {
    quaternion to = b;
    float c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // A quaternion and its negation are the same rotation; flipping b takes the shorter way round.
    if (c < 0.0f) {
        to = {-b.w, -b.x, -b.y, -b.z};
        c = -c;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Close to 1, sinTheta nears zero and rounding could push c past acosf's range, so the linear
    // weights stay. They shorten the result slightly, which Normalize corrects.
    if (c < 0.99f) {
        float theta = acosf(c);
        float sinTheta = sinf(theta);
        wa = sinf((1.0f - t) * theta) / sinTheta;
        wb = sinf(t * theta) / sinTheta;
    }
    quaternion r = {wa * a.w + wb * to.w, wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z};
    Normalize(r);
    return r;
}
