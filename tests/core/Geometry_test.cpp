/*
 * Checks the vector, matrix and quaternion arithmetic against hand-worked values and against
 * itself along a second path, such as composing two transforms and applying them one by one.
 * Results pass through the Near and SameRotation helpers, which compare by component within a
 * tolerance and print both values on failure. Matrices are written as columns, quaternions with w
 * first, and rotations are right-handed. Many of the functions under test change their argument in
 * place, so the tests copy an input they need again.
 */
#include "core/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// Beside the types (global namespace) so that the test macros find them.
static std::ostream& operator<<(std::ostream& out, const vec3& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Prints w first, the order in which braces fill a quaternion: {0, 1, 0, 0} is the half turn about
// x.
static std::ostream& operator<<(std::ostream& out, const quaternion& q) {
    return out << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}

namespace {

const float Pi = 3.14159265358979f;
// An absolute bound for each component. Floats near 100 are already about 8e-6 apart, so tests
// with larger intermediate values pass a wider one.
const float Tolerance = 1e-5f;

::testing::AssertionResult Near(const vec3& actual, const vec3& expected, float tolerance = Tolerance) {
    // A NaN makes its comparison false and so counts as not near. With a tolerance of 0 the values
    // must be equal.
    if (fabsf(actual.x - expected.x) <= tolerance && fabsf(actual.y - expected.y) <= tolerance &&
        fabsf(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

::testing::AssertionResult Near(const matrix33& actual, const matrix33& expected, float tolerance = Tolerance) {
    // Stops at the first column that differs, so the failure message shows that column and not the
    // whole matrix.
    auto result = Near(actual.X, expected.X, tolerance);
    if (result) result = Near(actual.Y, expected.Y, tolerance);
    if (result) result = Near(actual.Z, expected.Z, tolerance);
    return result;
}

::testing::AssertionResult Near(const matrix& actual, const matrix& expected, float tolerance = Tolerance) {
    auto result = Near(actual.R, expected.R, tolerance);
    return result ? Near(actual.origin, expected.origin, tolerance) : result;
}

// A rotation is given by q and by −q alike.
::testing::AssertionResult SameRotation(const quaternion& actual, const quaternion& expected) {
    // A negative dot product means that the two lie on opposite sides, so the expected one is
    // negated before comparing. For {0, 0, 0, -1} against {0, 0, 0, 1} the dot product is -1 and
    // the two match. Tests that care about the sign must compare the components themselves.
    float sign = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z < 0 ? -1.0f
                                                                                                                   : 1.0f;
    if (fabsf(actual.w - sign * expected.w) <= Tolerance && fabsf(actual.x - sign * expected.x) <= Tolerance &&
        fabsf(actual.y - sign * expected.y) <= Tolerance && fabsf(actual.z - sign * expected.z) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not the rotation " << expected;
}

vec3 UnitAxis(float x, float y, float z) {
    vec3 axis = {x, y, z};
    // Normalises in place; a zero axis would come out as the x axis.
    vec3::Normalize(axis);
    return axis;
}

// A rotation with a translation that no test would pass by luck.
matrix SampleTransform() {
    return {quaternion::ToMatrix(quaternion::FromAxisAngle(UnitAxis(1, 2, 3), 0.7f)), {5.0f, -3.0f, 12.0f}};
}

// --- vec3 ----------------------------------------------------------------------

TEST(Vec3, NormalizeGivesUnitLengthOrTheXAxisForTinyVectors) {
    // The cut-off lies between the third case, about 7.1e-8 long, and the last, 1e-6 long, which
    // must still keep its direction. The fallback gives callers a unit vector even for zero input,
    // with no division by zero.
    struct Case {
        vec3 in, expected;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}},
        {{5e-8f, 0, 0}, {1, 0, 0}},
        {{0, -5e-8f, 5e-8f}, {1, 0, 0}},
        {{0, 0, 5}, {0, 0, 1}},
        {{3, -4, 0}, {0.6f, -0.8f, 0}},
        {{0, 0, -1e-6f}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        vec3 v = c.in;
        vec3::Normalize(v);
        EXPECT_TRUE(Near(v, c.expected)) << "normalising " << c.in;
    }
}

TEST(Vec3, IsOutOfRangeBeyondTenMillionOrNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limit itself is still in range. NaN must count as out although it compares false with
    // any limit, so a plain "greater than" check would let it through.
    struct Case {
        vec3 v;
        bool out;
    } cases[] = {
        {{1e7f, 0, 0}, false},     {{-1e7f, 1e7f, -1e7f}, false}, {{1.5e7f, 0, 0}, true},
        {{0, 0, -2e7f}, true},     {{0, 2e7f, 0}, true},          {{inf, 0, 0}, true},
        {{0, nan, 0}, true},       {{0, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(vec3::IsOutOfRange(c.v), c.out) << c.v;
}

TEST(Vec3, CrossFollowsTheRightHandRule) {
    EXPECT_TRUE(Near(vec3::Cross(XAxis, YAxis), ZAxis));
    EXPECT_TRUE(Near(vec3::Cross(YAxis, ZAxis), XAxis));
    EXPECT_TRUE(Near(vec3::Cross(ZAxis, XAxis), YAxis));
    // Worked by hand: 2·6 − 3·5 = −3, 3·4 − 1·6 = 6 and 1·5 − 2·4 = −3.
    EXPECT_TRUE(Near(vec3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
}

TEST(Vec3, RotateAboutAxisIsRightHanded) {
    const float a = 0.3f;
    // A positive angle about y turns z towards x, and therefore x towards −z, which is the minus
    // sign in the first case. A third of a turn about the diagonal moves x to y, y to z and z to
    // x, so {1, 2, 3} becomes {3, 1, 2}. A vector along the axis stays as it is.
    struct Case {
        vec3 v, axis;
        float angle;
        vec3 expected;
    } cases[] = {
        {XAxis, YAxis, a, {cosf(a), 0, -sinf(a)}},
        {XAxis, ZAxis, Pi / 2, YAxis},
        {YAxis, XAxis, Pi / 2, ZAxis},
        {ZAxis, YAxis, Pi / 2, XAxis},
        {YAxis, XAxis, Pi, {0, -1, 0}},
        {{1, 2, 3}, UnitAxis(1, 1, 1), 2 * Pi / 3, {3, 1, 2}},
        {{2, 0, 0}, XAxis, 1.0f, {2, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(vec3::RotateAboutAxis(c.v, c.axis, c.angle), c.expected, 1e-5f))
            << c.v << " about " << c.axis << " by " << c.angle;
}

// --- matrix33 ------------------------------------------------------------------

TEST(Matrix33, ConstantsAreTheIdentity) {
    EXPECT_TRUE(Near(matrix33::Identity(), matrix33{XAxis, YAxis, ZAxis}, 0));
    EXPECT_TRUE(Near(matrix::Identity(), matrix{{XAxis, YAxis, ZAxis}, ZeroVector}, 0));
    EXPECT_TRUE(Near(matrix33::Identity(), matrix33{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0));
}

TEST(Matrix33, ApplyWeighsTheColumns) {
    // Apply adds up the columns, so {1, 1, 1} gives 1 + 4 + 7 = 12 first; ApplyTransposed takes
    // the dot product with each column, so it gives 1 + 2 + 3 = 6. The matrix is not symmetric, so
    // a mix-up of the two shows.
    matrix33 m = matrix33::FromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
    EXPECT_TRUE(Near(matrix33::Apply(m, {1, 0, 0}), {1, 2, 3}));
    EXPECT_TRUE(Near(matrix33::Apply(m, {1, 1, 1}), {12, 15, 19}));
    EXPECT_TRUE(Near(matrix33::ApplyTransposed(m, {1, 1, 1}), {6, 15, 25}));
    EXPECT_TRUE(Near(matrix33::FromTwoColumns(XAxis, YAxis).Z, ZAxis));
    // The third column is the plain cross product, not normalised: lengths 2 and 3 give 6. Callers
    // wanting a rotation must pass perpendicular unit columns.
    EXPECT_TRUE(Near(matrix33::FromTwoColumns({2, 0, 0}, {0, 3, 0}).Z, {0, 0, 6}));
}

TEST(Matrix33, InPlaceArithmetic) {
    matrix33 m = matrix33::FromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    matrix33::ScaleInPlace(m, 2);
    EXPECT_TRUE(Near(m, matrix33::FromColumns({2, 4, 6}, {8, 10, 12}, {14, 16, 18})));
    matrix33::AddInPlace(m, matrix33::Identity());
    EXPECT_TRUE(Near(m, matrix33::FromColumns({3, 4, 6}, {8, 11, 12}, {14, 16, 19})));

    // m·nᵀ applied to v is m·(nᵀ·v).
    matrix33 a = matrix33::FromColumns({1, 2, 3}, {0, 1, 4}, {5, 6, 0});
    matrix33 n = matrix33::FromColumns({2, 0, 1}, {1, 3, 0}, {0, 1, 1});
    // Worked on in a copy, since the check below still needs a itself.
    matrix33 product = a;
    matrix33::MultiplyTransposedInPlace(product, n);
    vec3 v = {1, -2, 3};
    // With this v, nᵀ·v is {5, −5, 1}, and both sides come to {10, 11, −5}.
    EXPECT_TRUE(Near(matrix33::Apply(product, v), matrix33::Apply(a, matrix33::ApplyTransposed(n, v))));
}

TEST(Matrix33, ConjugateTakesAnInertiaTensorIntoTheParentFrame) {
    // A body that is stiff about its local X, turned so local X lies along world Z.
    matrix33 rotation = quaternion::ToMatrix(quaternion::FromAxisAngle(YAxis, -Pi / 2));
    // Everything expected below rests on this direction, so the test stops here if the rotation
    // turns the other way.
    ASSERT_TRUE(Near(matrix33::Apply(rotation, XAxis), ZAxis));
    matrix33 inertia = matrix33::FromColumns({10, 0, 0}, {0, 2, 0}, {0, 0, 1});
    // The stiffness of 10 moves from local x to world z, and the 1 of local z to world x. Local z
    // really points along −x, but the rotation is applied on both sides, so the sign cancels.
    matrix33 world = matrix33::Conjugate(rotation, inertia);
    EXPECT_TRUE(Near(world, matrix33::FromColumns({1, 0, 0}, {0, 2, 0}, {0, 0, 10})));
}

TEST(Matrix33, InvertSingularMatricesGiveTheIdentity) {
    // The zero and equal columns and the zero row have no inverse. The 1e-40 matrix has one in
    // theory, but 1e40 exceeds the float maximum of about 3.4e38, so looking for a zero pivot is
    // not enough and the result has to be checked too. NaN also has to end up here.
    struct Case {
        const char* name;
        matrix33 m;
    } cases[] = {
        {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"two equal columns", {{1, 2, 3}, {1, 2, 3}, {0, 1, 5}}},
        {"equal first and last columns", {{4, -1, 2}, {0, 3, 1}, {4, -1, 2}}},
        {"zero column", {{1, 2, 3}, {0, 0, 0}, {0, 1, 5}}},
        {"zero row", {{1, 0, 3}, {2, 0, 1}, {0, 0, 5}}},
        {"inverse beyond float range", {{1e-40f, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"not a number", {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        matrix33 m = c.m;
        matrix33::Invert(m);
        // Exact, because Invert works in place and must not leave a half-reduced matrix behind
        // when it gives up.
        EXPECT_TRUE(Near(m, matrix33::Identity(), 0)) << c.name;
    }
}

TEST(Matrix33, InvertGivesTheInverse) {
    // Two cases start with a zero in the top left corner, so elimination has to exchange rows
    // before it can divide. The last has entries from 0.001 to 1000 but a determinant of 0.999, so
    // small entries alone must not make a matrix count as singular.
    struct Case {
        const char* name;
        matrix33 m;
    } cases[] = {
        {"diagonal", {{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}},
        {"needs a row swap", {{0, 1, 0}, {1, 0, 0}, {0, 0, 3}}},
        {"zero diagonal", {{0, 2, 1}, {3, 0, 1}, {1, 1, 0}}},
        {"general", {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}},
        {"rotation", quaternion::ToMatrix(quaternion::FromAxisAngle(UnitAxis(1, -2, 2), 2.5f))},
        {"large and small", {{1000, 0, 1}, {0, 0.001f, 0}, {1, 0, 1}}},
    };
    for (const Case& c : cases) {
        matrix33 inverse = c.m;
        matrix33::Invert(inverse);
        // Multiplied from both sides, with a wider tolerance because the rounding errors of
        // inversion and product add up.
        EXPECT_TRUE(Near(matrix33::Multiply(c.m, inverse), matrix33::Identity(), 1e-4f)) << c.name;
        EXPECT_TRUE(Near(matrix33::Multiply(inverse, c.m), matrix33::Identity(), 1e-4f)) << c.name;
    }
    matrix33 diagonal = {{2, 0, 0}, {0, 4, 0}, {0, 0, 8}};
    matrix33::Invert(diagonal);
    // Reciprocals of powers of two are exact in floating point, so no tolerance is needed.
    EXPECT_TRUE(Near(diagonal, {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}, 0));
}

// --- matrix ----------------------------------------------------------------------

TEST(Matrix, TransformsPointsAndDirections) {
    // The third column follows as y × (−x) = z.
    matrix m = matrix::FromTwoColumnsAndOrigin(YAxis, {-1, 0, 0}, {10, 20, 30});
    EXPECT_TRUE(Near(m.R.Z, ZAxis));
    // 1·y + 2·(−x) + 3·z is {−2, 1, 3}, and the origin {10, 20, 30} makes it {8, 21, 33}.
    // Directions leave out the origin, and the inverse functions lead back to {1, 2, 3}.
    EXPECT_TRUE(Near(matrix::TransformPoint(m, {1, 2, 3}), {8, 21, 33}));
    EXPECT_TRUE(Near(matrix::ApplyPoint(m, {1, 2, 3}), {8, 21, 33}));
    EXPECT_TRUE(Near(matrix::TransformDirection(m, {1, 2, 3}), {-2, 1, 3}));
    EXPECT_TRUE(Near(matrix::InverseTransformPoint(m, {8, 21, 33}), {1, 2, 3}));
    EXPECT_TRUE(Near(matrix::InverseTransformDirection(m, {-2, 1, 3}), {1, 2, 3}));
}

TEST(Matrix, ComposeAppliesTheSecondThenTheFirst) {
    matrix a = SampleTransform();
    // Turns about another axis than a does. Rotations about different axes do not commute, so
    // composing in the wrong order would show.
    matrix b = {quaternion::ToMatrix(quaternion::FromAxisAngle(ZAxis, 1.1f)), {-2, 7, 0.5f}};
    matrix viaFunction;
    matrix::Compose(viaFunction, a, b);
    matrix viaConstructor(a, b);
    EXPECT_TRUE(Near(viaFunction, viaConstructor, 0));
    for (vec3 p : {vec3{0, 0, 0}, vec3{1, 2, 3}, vec3{-40, 0.5f, 9}}) {
        vec3 stepwise = matrix::TransformPoint(a, matrix::TransformPoint(b, p));
        EXPECT_TRUE(Near(matrix::TransformPoint(viaFunction, p), stepwise, 1e-4f)) << p;
    }

    // The output may be one of the operands.
    matrix intoA = a;
    // Compose has to read what it needs before it overwrites it. Both operands are tried as
    // output, and the result must equal the one written to a separate matrix exactly.
    matrix::Compose(intoA, intoA, b);
    EXPECT_TRUE(Near(intoA, viaFunction, 0));
    matrix intoB = b;
    matrix::Compose(intoB, a, intoB);
    EXPECT_TRUE(Near(intoB, viaFunction, 0));
}

TEST(Matrix, InvertOrthonormalUndoesARigidTransform) {
    // The shortcut needs a rotation with perpendicular unit columns, which a matrix made from a
    // unit quaternion has. Scaled or skewed matrices have to go through the general inverse.
    matrix m = SampleTransform();
    matrix inverse = m;
    matrix::InvertOrthonormal(inverse);
    EXPECT_TRUE(Near(matrix(m, inverse), matrix::Identity(), 1e-5f));
    EXPECT_TRUE(Near(matrix(inverse, m), matrix::Identity(), 1e-5f));
    vec3 p = {3, -1, 4};
    // InverseTransformPoint gets the same point without building the inverse first.
    EXPECT_TRUE(Near(matrix::TransformPoint(inverse, p), matrix::InverseTransformPoint(m, p), 1e-5f));
}

TEST(Matrix, TranslateLocalMovesAlongTheMatrixAxes) {
    matrix m = matrix::FromTwoColumnsAndOrigin(ZAxis, XAxis, {1, 1, 1});
    // The step counts in the matrix's own axes, here z, x and y: 2·z + 0·x + 3·y is {0, 3, 2},
    // which moves the origin from {1, 1, 1} to {1, 4, 3}. The rotation is left alone.
    matrix::TranslateLocal(m, {2, 0, 3});
    EXPECT_TRUE(Near(m.origin, {1, 4, 3}));
    EXPECT_TRUE(Near(m.R, matrix33::FromColumns(ZAxis, XAxis, YAxis)));
}

TEST(Matrix, SetViewMapsWorldToCamera) {
    // Camera space has x to the right, y up and z as depth in front. Right is up × forward:
    // looking along x with y up it is −z, so a point 2 along world z lands at −2. Looking down
    // from a height of 100, a point on the ground has depth 100. When forward and up are not
    // perpendicular, up is kept and forward gives way.
    struct Case {
        const char* name;
        vec3 forward, up, position, world, camera;
    } cases[] = {
        {"along x", XAxis, YAxis, {10, 0, 0}, {20, 0, 0}, {0, 0, 10}},
        {"along x, off axis", XAxis, YAxis, {10, 0, 0}, {20, 3, 2}, {-2, 3, 10}},
        {"along z", ZAxis, YAxis, {0, 0, 0}, {1, 2, 5}, {1, 2, 5}},
        {"looking down", {0, -1, 0}, XAxis, {0, 100, 0}, {4, 0, -3}, {3, 4, 100}},
        // A forward leaning out of the up-perpendicular plane still gives depth along its projection.
        {"tilted forward", {1, 1, 0}, YAxis, {0, 0, 0}, {5, 7, 0}, {0, 7, 5}},
    };
    for (const Case& c : cases) {
        matrix view = matrix::SetView(c.forward, c.up, c.position);
        EXPECT_TRUE(Near(matrix::TransformPoint(view, c.world), c.camera)) << c.name;
        // The camera's own position must become the origin, which fails if the translation is not
        // turned into camera axes.
        EXPECT_TRUE(Near(matrix::TransformPoint(view, c.position), ZeroVector)) << c.name;
    }
}

// --- quaternion ------------------------------------------------------------------

TEST(Quaternion, ToMatrixRotatesAsRotateAboutAxis) {
    vec3 axis = UnitAxis(-1, 3, 2);
    matrix33 m = quaternion::ToMatrix(quaternion::FromAxisAngle(axis, 0.9f));
    // Both sides find the same rotation by different routes. The three axes check the columns one
    // at a time, the last vector their sum.
    for (vec3 v : {XAxis, YAxis, ZAxis, vec3{1, -2, 0.5f}})
        EXPECT_TRUE(Near(matrix33::Apply(m, v), vec3::RotateAboutAxis(v, axis, 0.9f))) << v;
}

TEST(Quaternion, FromMatrixRecoversTheRotation) {
    // The half turns about two axes need components of √½ to have unit length.
    const float s = sqrtf(0.5f);
    // Half turns have w = 0, so a conversion that divides by w fails on them; x, y or z must take
    // its place, whichever is large enough. The pairs of equal components test ties in that
    // choice. Turns of 160 and 170 degrees have a small w (cos 85° is about 0.087), where dividing
    // by it would lose accuracy.
    struct Case {
        const char* name;
        quaternion q;
    } cases[] = {
        {"identity", quaternion::Identity()},
        {"90 about x", quaternion::FromAxisAngle(XAxis, Pi / 2)},
        {"180 about x", {0, 1, 0, 0}},
        {"180 about y", {0, 0, 1, 0}},
        {"180 about z", {0, 0, 0, 1}},
        {"180 about x+y", {0, s, s, 0}},
        {"180 about y+z", {0, 0, s, s}},
        {"180 about x+z", {0, s, 0, s}},
        {"170 about y", quaternion::FromAxisAngle(YAxis, 170 * Pi / 180)},
        {"170 about z", quaternion::FromAxisAngle(ZAxis, 170 * Pi / 180)},
        {"160 about a skew axis", quaternion::FromAxisAngle(UnitAxis(1, -2, 3), 160 * Pi / 180)},
        {"general", quaternion::FromAxisAngle(UnitAxis(2, 1, -1), 1.3f)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRotation(quaternion::FromMatrix(quaternion::ToMatrix(c.q)), c.q)) << c.name;
}

TEST(Quaternion, MultiplyComposesRotations) {
    quaternion i = {0, 1, 0, 0}, j = {0, 0, 1, 0}, k = {0, 0, 0, 1};
    // Passes for either sign, which is why z is also looked at alone.
    EXPECT_TRUE(SameRotation(quaternion::Multiply(i, j), k));
    quaternion ij = quaternion::Multiply(i, j);
    EXPECT_FLOAT_EQ(ij.z, 1);  // i⊗j = k exactly, not −k

    quaternion a = quaternion::FromAxisAngle(UnitAxis(1, 2, 0), 0.8f);
    quaternion b = quaternion::FromAxisAngle(UnitAxis(0, -1, 3), 1.9f);
    vec3 v = {1, 2, 3};
    // The product applies b first and then a, the same order as Compose for matrices.
    vec3 stepwise = matrix33::Apply(quaternion::ToMatrix(a), matrix33::Apply(quaternion::ToMatrix(b), v));
    EXPECT_TRUE(Near(matrix33::Apply(quaternion::ToMatrix(quaternion::Multiply(a, b)), v), stepwise));
}

TEST(Quaternion, NormalizeGivesUnitLengthOrTheIdentity) {
    // As for vectors, a length of about 7.1e-8 is too small to scale up, and here the fallback is
    // the identity rotation. NaN leads to it as well, so a broken rotation does not spread.
    struct Case {
        quaternion in, expected;
    } cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}},
        {{5e-8f, 0, 5e-8f, 0}, {1, 0, 0, 0}},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, {1, 0, 0, 0}},
        {{2, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, 0, -3, 4}, {0, 0, -0.6f, 0.8f}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        quaternion q = c.in;
        quaternion::Normalize(q);
        EXPECT_NEAR(q.w, c.expected.w, Tolerance) << c.in;
        EXPECT_NEAR(q.x, c.expected.x, Tolerance) << c.in;
        EXPECT_NEAR(q.y, c.expected.y, Tolerance) << c.in;
        EXPECT_NEAR(q.z, c.expected.z, Tolerance) << c.in;
    }
}

TEST(Quaternion, SlerpEndsAndMiddle) {
    quaternion a = quaternion::FromAxisAngle(UnitAxis(1, 1, 0), 0.4f);
    quaternion b = quaternion::FromAxisAngle(UnitAxis(0, 1, 2), 1.7f);
    // At the ends the rotation has to match, but the sign may differ.
    EXPECT_TRUE(SameRotation(quaternion::Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(quaternion::Slerp(a, b, 1), b));

    quaternion identity = quaternion::Identity();
    quaternion quarterTurn = quaternion::FromAxisAngle(YAxis, Pi / 2);
    // The angle must grow evenly with t: 22.5 degrees at a quarter. A normalised linear blend
    // would give about 21.6 there, so these cases tell the two apart; half way alone would not.
    for (float t : {0.25f, 0.5f, 0.75f})
        EXPECT_TRUE(SameRotation(quaternion::Slerp(identity, quarterTurn, t),
                                 quaternion::FromAxisAngle(YAxis, t * Pi / 2)))
            << t;
}

TEST(Quaternion, SlerpTakesTheShorterArc) {
    quaternion a = quaternion::FromAxisAngle(UnitAxis(1, -1, 2), 0.6f);
    // The same rotation with all signs reversed, so the dot product with a is −1. Without a change
    // of sign, the two would cancel out half way.
    quaternion minusA = {-a.w, -a.x, -a.y, -a.z};
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        quaternion r = quaternion::Slerp(a, minusA, t);
        // Compared by component, since SameRotation would accept −a too. The result stays on the
        // side of the first argument, even at t = 1.
        EXPECT_NEAR(r.w, a.w, Tolerance) << t;
        EXPECT_NEAR(r.x, a.x, Tolerance) << t;
        EXPECT_NEAR(r.y, a.y, Tolerance) << t;
        EXPECT_NEAR(r.z, a.z, Tolerance) << t;
    }

    // 350 degrees is 10 degrees the other way: halfway is 5 degrees back, not 175 forward.
    quaternion back = quaternion::FromAxisAngle(ZAxis, 350 * Pi / 180);
    // At 350 degrees w is cos 175°, about −0.996, so the dot product with the identity is negative
    // and the second rotation is negated first, which makes it a turn by −10 degrees.
    EXPECT_TRUE(SameRotation(quaternion::Slerp(quaternion::Identity(), back, 0.5f),
                             quaternion::FromAxisAngle(ZAxis, -5 * Pi / 180)));
}

TEST(Quaternion, SlerpOfCloseRotationsIsTheNormalisedLinearBlend) {
    quaternion a = quaternion::FromAxisAngle(XAxis, 0.1f);
    quaternion b = quaternion::FromAxisAngle(XAxis, 0.3f);  // dot = cos(0.1) > 0.99
    // The half angles are 0.05 and 0.15, which gives the difference of 0.1. Both quaternions have
    // zero y and z, so the blend needs just w and x.
    quaternion blend = {0.75f * a.w + 0.25f * b.w, 0.75f * a.x + 0.25f * b.x, 0, 0};
    quaternion::Normalize(blend);
    quaternion r = quaternion::Slerp(a, b, 0.25f);
    // Compared to within a few units in the last place. The blend lies about 0.02498 beyond a's
    // half angle and the true arc 0.025, so a looser check could not tell which formula was used.
    EXPECT_FLOAT_EQ(r.w, blend.w);
    EXPECT_FLOAT_EQ(r.x, blend.x);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
}

}  // namespace
