/*
 * Checks boxes, bounding spheres, cones and view frusta against hand-worked shapes and against
 * geometry recomputed in double precision. Box tests come first, because the cone and frustum
 * tests use boxes as their measure. The random tests build a shape in a simple local frame, place
 * it in the world, and compare each verdict with the one worked out locally or from the
 * projection. Much of the detail is about boundaries: which faces, caps and planes count as inside
 * when merely touched.
 */
#include "Reference.h"
#include "ZorvMath/Geometry/BoundingSphere.h"
#include "ZorvMath/Geometry/Cone.h"
#include "ZorvMath/Geometry/Frustum.h"

#include <set>

namespace Zorv {
namespace {

using namespace Testing;

constexpr AABB kUnitBox = {{0, 0, 0}, {1, 1, 1}};

TEST(Boxes, GrowShrinkAndCombine) {
    const Vector3 points[] = {{1, 5, 3}, {4, 2, 6}, {2, 3, 4}};
    AABB box;
    // A negative count adds nothing, so the new box stays empty.
    box.AddPoints(points, -1);
    EXPECT_TRUE(box.IsEmpty());
    // The first point becomes both corners. A box without any size still counts as holding
    // something.
    box.AddPoint(points[2]);
    EXPECT_TRUE(Same(box, {points[2], points[2]}));
    EXPECT_FALSE(box.IsEmpty());
    box.AddPoints(points, 3);
    const AABB all = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_TRUE(Same(box, all));

    // Empty along one axis only, so its other values would show.
    const AABB hollow = {{-9, 1, -9}, {9, 0, 9}};
    box.AddBox(hollow);
    EXPECT_TRUE(Same(box, all));
    box.AddBox(kUnitBox);
    EXPECT_TRUE(Same(box, {{0, 0, 0}, {4, 5, 6}}));
    AABB out;
    EXPECT_TRUE(Same(AABB::Union(out, all, kUnitBox), box));
    EXPECT_TRUE(Same(AABB::Union(out, hollow, all), all));
    EXPECT_TRUE(Same(AABB::Union(out, all, hollow), all));
    // Takes the greater of the lower corners and the lesser of the upper ones. Boxes that do not
    // meet come out inverted: against the unit box, y would run from 2 down to 1, which reads as
    // empty.
    EXPECT_TRUE(Same(AABB::Intersection(out, all, {{2, 0, 4}, {9, 3, 5}}), {{2, 2, 4}, {4, 3, 5}}));
    EXPECT_TRUE(AABB::Intersection(out, all, kUnitBox).IsEmpty());

    box = all;
    // Sizes change about the centre {2.5, 3.5, 4.5}, and each starts at 3. In x it is raised to 6,
    // in y it already lies between 1 and 9, and in z it is cut to 2.
    box.ClampSize({6, 1, 9}, {8, 9, 2});
    EXPECT_TRUE(Same(box, {{-0.5f, 2, 3.5f}, {5.5f, 5, 5.5f}}));
    // Where `lower` is above `upper`, a size that is not above `upper`, even `upper` itself, becomes `lower`.
    box = all;
    box.ClampSize({5, 4, 9}, {4, 3, 2});
    EXPECT_TRUE(Same(box, {{0, 1.5f, 3.5f}, {5, 5.5f, 5.5f}}));
    box.SetSize({2, 1, 4});
    EXPECT_TRUE(Same(box, {{1.5f, 3, 2.5f}, {3.5f, 4, 6.5f}}));
    // The sign matters: -1 in y moves both faces out by 1, while 1 in x moves the lower face by 1
    // and the upper by 2.
    EXPECT_TRUE(Same(kUnitBox.ExpandByVector({1, -1, 0}, box), {{-1, -1, 0}, {3, 2, 1}}));
    box.SetEmpty();
    // The inverted extremes let the first added point replace both corners without a special case.
    EXPECT_TRUE(Same(box, {Vector3::Max, -Vector3::Max}));
}

TEST(Boxes, FacesAndCorners) {
    EXPECT_TRUE(kUnitBox.ContainsBox(kUnitBox));
    for (uint32 axis = 0; axis < 3; ++axis) {
        for (const float value : {-0.5f, 0.0f, 1.0f, 1.5f}) {
            Vector3 p = {0.5f, 0.5f, 0.5f};
            p[axis] = value;
            const bool touches = value == 0 || value == 1;
            AABB grown = kUnitBox;
            grown.AddPoint(p);
            // Points are tested half open, with the lower faces in and the upper ones out, so that
            // adjoining boxes do not both claim a point. The XZ test ignores y and accepts both
            // faces.
            EXPECT_EQ(kUnitBox.ContainsPoint(p), value == 0);
            EXPECT_EQ(kUnitBox.ContainsPointXZ(p), touches || axis == 1);
            EXPECT_EQ(kUnitBox.ContainsBox(grown), touches);
            // A point outside grows the box by 0.5, which is more than the tolerance of 0.4.
            EXPECT_EQ(kUnitBox.NearlyEquals(grown, 0.4f), touches);
        }
    }
    const AABB box = {{1, 2, 3}, {4, 5, 6}};
    // Each bit of the index picks the upper value of one axis: 1 for y, 2 for x and 4 for z. An
    // index outside 0 to 7 gives the zero vector.
    const std::pair<int, Vector3> corners[] = {{0, {1, 2, 3}}, {1, {1, 5, 3}}, {2, {4, 2, 3}}, {4, {1, 2, 6}},
                                               {7, {4, 5, 6}}, {8, {}},        {-1, {}}};
    for (const auto& [index, corner] : corners)
        EXPECT_TRUE(Same(box.GetCorner(index), corner));
}

TEST(BoundingSpheres, HoldEveryPoint) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        // Far from the origin, the rounding of the centre matters. Every other point is only padding.
        const Vector3 shift = round % 2 ? samples.Point(-1000, 1000) : Vector3::Zero;
        const int count = samples.Integer(1, 12);
        // The padding holds huge values, so a stride that is ignored would ruin the radius. There
        // is none after the last point, so nothing may be read beyond it.
        std::vector<Vector3> points(2 * count - 1, Vector3::Max);
        for (int i = 0; i < count; ++i)
            points[2 * i] = shift + samples.Direction();
        Vector3 centre;
        float radius = -1;
        BoundingSphere(points.data(), count, 2 * sizeof(Vector3), centre, radius);
        for (int i = 0; i < count; ++i)
            ASSERT_LE(glm::distance(ToGlm(points[2 * i]), ToGlm(centre)), radius * (1 + 1e-6)) << i;
        // The points lie at distance 1 from `shift`, so a radius of 1 would do; the limit rejects
        // a sphere that holds them merely by being far too large.
        ASSERT_LT(radius, 1.5f);
    }
}

TEST(BoundingSpheres, StartBetweenTheExtremes) {
    // The guess spans the two extreme points of the widest axis: y from -2 to 4 gives the centre 1
    // and radius 3. In the last case point 0 is 7 from the origin, so the radius grows to (5 + 7)
    // / 2 = 6 and the centre moves 1 towards that point.
    const struct {
        std::vector<Vector3> points;
        Vector4 guess, sphere;
    } cases[] = {
        {{}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{{1, 2, 3}, {1, 2, 3}}, {1, 2, 3, 0}, {1, 2, 3, 0}},
        {{{1, 0, 0}, {0, 4, 0}, {0, -2, 0}}, {0, 1, 0, 3}, {0, 1, 0, 3}},
        {{{1, 0, 0}, {0, 0, 4}, {0, 0, -2}}, {0, 0, 1, 3}, {0, 0, 1, 3}},
        {{{-3, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {0, 0, 0, 3}, {0, 0, 0, 3}},
        {{{-3, 0, 0}, {3, 0, 0}, {0, 0, 1}, {0, 0, -1}}, {0, 0, 0, 3}, {0, 0, 0, 3}},
        // Only point 0 lies outside the guess.
        {{{0, 4.2f, 5.6f}, {-5, 0, 0}, {5, 0, 0}}, {0, 0, 0, 5}, {0, 0.6f, 0.8f, 6}},
    };
    for (const auto& [points, guess, sphere] : cases) {
        // Starting from unusable values shows that both results are written even when there are no
        // points.
        Vector3 centre = Vector3::Max;
        float radius = -1;
        BoundingSphere::FromExtremePoints(points.data(), points.size(), sizeof(Vector3), centre, radius);
        EXPECT_TRUE(Near(Vector4{centre.x, centre.y, centre.z, radius}, guess));
        BoundingSphere(points.data(), points.size(), sizeof(Vector3), centre, radius);
        EXPECT_TRUE(Near(Vector4{centre.x, centre.y, centre.z, radius}, sphere));
    }
}

TEST(Cones, TheBoxHoldsTheConeAlongEveryAxis) {
    Samples samples;
    // The axes close to X but not quite on it are there for the step that derives the cone's side
    // directions, where a nearly vanishing cross product would lose its precision.
    std::vector<Vector3> axes = {{1, 0, 0}, {-1, 0, 0}, {1, 1e-5f, 0}, {1, 0, 1e-4f}, {0, 1, 0}, {0, 0, -1}};
    while (axes.size() < 100)
        axes.push_back(samples.Direction());
    for (const Vector3& axis : axes) {
        const Vector3 apex = samples.Point();
        const Cone cone(apex, axis, std::atan(0.5f), 1, 4);
        // The far cap is a disc of radius 2.
        AABB tight = {apex, apex};
        Vector3 reach;
        // A disc of radius r across a unit axis a reaches r * sqrt(1 - a[i]^2) along axis i:
        // nothing along its own axis, and the full radius across it.
        for (uint32 i = 0; i < 3; ++i)
            reach[i] = 2 * std::sqrt(1 - axis[i] * axis[i]);
        tight.AddBox({apex + axis * 4 - reach, apex + axis * 4 + reach});
        AABB out;
        // Negative amounts push the faces outward here, so this grants 1e-4 for rounding.
        EXPECT_TRUE(cone.bounds.ExpandByVector(Vector3::One * -1e-4f, out).ContainsBox(tight));
        // The box may be loose by 0.83 at most, just over 2 * sqrt(2) - 2, which is how far the
        // corners of a square around the disc reach beyond it.
        EXPECT_TRUE(tight.ExpandByVector(Vector3::One * -0.83f, out).ContainsBox(cone.bounds));
    }
}

TEST(Cones, ContainWhatLiesBetweenTheCaps) {
    Samples samples;
    int inside = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Radii of 1 and 3 over a length of 4 put the apex 2 behind the near cap.
        const glm::dmat4 frame = Placement(Vector3::One, samples.Rotation(), samples.Point());
        const Cone fromFrame(FromGlm(frame), 1, 3, 4);
        const Cone fromApex(Apply(frame, {0, 0, -2}), Apply(frame, {0, 0, 1}, 0), std::atan(0.5f), 2, 6);
        // Local z runs from -1 to 5, so some points fall beyond either cap.
        const Vector3 p = samples.Point(-3, 3) + Vector3{0, 0, 2};
        const float margin = round % 2 ? 0.5f : 0;
        // The near cap is included and the far cap is not. The radius at height z is (z + 2) / 2;
        // the margin shifts both caps outward and widens the radius by half its amount, following
        // the slope.
        const bool expected =
            p.z >= -margin && p.z < 4 + margin && std::hypot(p.x, p.y) <= (p.z + 2 + margin) / 2;
        ASSERT_EQ(fromFrame.ContainsPoint(Apply(frame, p), margin), expected);
        ASSERT_EQ(fromApex.ContainsPoint(Apply(frame, p), margin), expected);
        inside += expected;
    }
    // Makes sure that the comparison was not passed merely by points that are all outside.
    EXPECT_GT(inside, kRounds / 10);

    const Cone cone(Matrix44().SetTranslation(10, 0, 0), 1, 3, 4);
    EXPECT_TRUE(Near(cone.bounds, {{7, -3, 0}, {13, 3, 4}}));
    EXPECT_NEAR(cone.halfAngle, std::atan(0.5), 1e-6);
    EXPECT_TRUE(Cone({}, {0, 0, 1}, 1, 2, 6).ContainsPoint({0, 0, 2}, 0));
    EXPECT_FALSE(Cone({}, {0, 0, 1}, 1, 2, 6).ContainsPoint({0, 0, 6}, 0));
}

TEST(Frusta, PlanesOfABoxShapedView) {
    Frustum frustum;
    frustum.SetFromOrthographic(Matrix44::Identity, 2, 4, 1, 10);
    // The planes come as right, left, top, bottom, far and near, and are positive towards the
    // inside: the first is 1 - x, and the last is -z - 1 because the view looks along -z.
    EXPECT_TRUE(
        Near(frustum.planes,
             {{{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, -1, 0, 2}, {0, 1, 0, 2}, {0, 0, 1, 10}, {0, 0, -1, -1}}}));
    // The bounds reach to z = 0, the position of the camera, although the near plane is at -1.
    EXPECT_TRUE(Same(frustum.bounds, {{-1, -2, -10}, {1, 2, 0}}));
    EXPECT_TRUE(Same(frustum.points[1], {1, -2, -10}));
    EXPECT_TRUE(Same(frustum.points[7], {-1, 2, -1}));
    EXPECT_EQ(frustum.cornerIndices[0], (std::array<uint32, 3>{0, 4, 5}));

    // Touching a plane from either side is straddling it.
    for (const AABB& box : {AABB{{0, 0, -3}, {1, 1, -2}}, AABB{{1, 0, -3}, {2, 1, -2}}}) {
        EXPECT_EQ(frustum.ClassifyBox(box), 0);
        EXPECT_EQ(frustum.planes[0].ClassifyBox(box), 0);
        EXPECT_TRUE(frustum.IntersectsBox(box));
    }
    // The centre lies at 1 - 3 = -2 from the right plane, so a sphere of radius 2 just touches it,
    // and touching counts as meeting. The second form takes the radius squared.
    EXPECT_TRUE(frustum.IntersectsSphere({3, 0, -5, 1}, 2));
    EXPECT_TRUE(frustum.IntersectsSphereSquared({3, 0, -5, 1}, 4));
}

TEST(Frusta, CullAsTheProjectionDoes) {
    Samples samples;
    std::set<int> seen;
    for (int round = 0; round < kRounds; ++round) {
        const glm::dmat4 camera = Placement(Vector3::One, samples.Rotation(), samples.Point());
        const auto [aspect, angleUp, angleDown] = samples.Point(1, 2);
        Frustum frustum;
        // The far distance comes before the near one.
        frustum.SetFromCamera(FromGlm(camera), aspect, angleUp, angleDown, 6, 1);

        // The six bounds of clip space, as planes in the world.
        const double top = std::tan(angleUp / 2), bottom = -std::tan(angleDown / 2),
                     right = (top - bottom) / 2 * aspect;
        // GLM stores columns, so the transpose makes clip[i] a row of the matrix, which can then
        // be added to others as a plane.
        const glm::dmat4 clip =
            glm::transpose(glm::frustumRH_NO(-right, right, bottom, top, 1.0, 6.0) * glm::inverse(camera));
        const Vector3 centre = Apply(camera, samples.Point(-4, 4) - Vector3{0, 0, 3});
        const Vector3 half = samples.Point(0.1f, 0.7f);
        const AABB box = {centre - half, centre + half};
        int expected = 1;
        double leastDistance = kInfinity;
        for (int i = 0; i < 6; ++i) {
            // A point is visible where -w <= x <= w, and likewise for y and z, so each bound is
            // the w row minus or plus an axis row. Even indices are the upper bounds, which
            // matches the order of the frustum's planes.
            glm::dvec4 plane = i % 2 ? clip[3] + clip[i / 2] : clip[3] - clip[i / 2];
            // With a normal of unit length the plane yields true distances, which the sphere
            // checks below rely on.
            plane /= glm::length(glm::dvec3(plane));
            ASSERT_TRUE(Near(frustum.planes[i], std::bit_cast<Plane>(glm::vec4(plane)), 1e-4f)) << i;

            const auto distanceOf = [&](const Vector3& p) {
                return glm::dot(plane, glm::dvec4(ToGlm(p), 1));
            };
            int inFront = 0;
            for (int corner = 0; corner < 8; ++corner)
                inFront += distanceOf(box.GetCorner(corner)) > 0;
            const int side = inFront == 8 ? 1 : inFront == 0 ? -1 : 0;
            ASSERT_EQ(frustum.planes[i].ClassifyBox(box), side);
            // The lowest verdict wins: wholly behind one plane means outside, and inside requires
            // being in front of all six. A box that misses the frustum near an edge without being
            // wholly behind a single plane still counts as straddling.
            expected = std::min(expected, side);
            leastDistance = std::min(leastDistance, distanceOf(centre));
        }
        seen.insert(expected);
        ASSERT_EQ(frustum.ClassifyBox(box), expected);
        ASSERT_EQ(frustum.IntersectsBox(box), expected >= 0);
        const Vector4 sphere = {centre.x, centre.y, centre.z, 1};
        ASSERT_EQ(frustum.IntersectsSphere(sphere, half.x), leastDistance >= -half.x);
        ASSERT_EQ(frustum.IntersectsSphereSquared(sphere, half.x * half.x), leastDistance >= -half.x);
    }
    // The random boxes must have produced all three verdicts, or part of the comparison would
    // prove nothing.
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace Zorv
