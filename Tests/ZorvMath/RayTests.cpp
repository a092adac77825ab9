/*
 * Checks rays and planes against geometry worked out independently. Random rays are compared with
 * a double-precision slab test for boxes, or built backwards from a known point for triangles, and
 * tables cover the dome and plane cases. Outputs are often preset to sentinels, which shows
 * whether a miss leaves them alone. The functions differ in whether they measure in lengths or in
 * multiples of the direction, and in whether a limit is inclusive.
 */
#include "ZorvMath/Geometry/Ray.h"

#include "Reference.h"
#include "ZorvMath/Geometry/Plane.h"

namespace Zorv {
namespace {

using namespace Testing;

TEST(Rays, EnterABoxWhereItsSlabsOverlap) {
    Samples samples;
    int hits = 0;
    for (int round = 0; round < kRounds; ++round) {
        const AABB box = {samples.Point(-1.5f, -0.5f), samples.Point(0.5f, 1.5f)};
        Ray ray = {samples.Point(), samples.Point(), samples.Between(0, 2)};
        if (round % 4 == 0)
            ray.direction[round % 3] = 0;
        // Starting at 0 makes an origin inside the box enter at once and rules out boxes behind
        // the ray.
        double enter = 0, leave = kInfinity;
        for (uint32 axis = 0; axis < 3; ++axis) {
            // A zero direction component divides to infinities. Inside the slab they have opposite
            // signs and limit nothing, while outside they share one sign, so the ray misses. That
            // is why an infinite entry is rejected below.
            const double a = (box.min[axis] - ray.origin[axis]) / double{ray.direction[axis]};
            const double b = (box.max[axis] - ray.origin[axis]) / double{ray.direction[axis]};
            enter = std::max(enter, std::min(a, b));
            leave = std::min(leave, std::max(a, b));
        }
        const bool meets = enter <= leave && std::isfinite(enter);
        const double expected = enter * glm::length(ToGlm(ray.direction));

        Vector3 point;
        float distance = -1, squared = -1;
        ASSERT_EQ(box.IntersectRay(ray.origin, ray.direction, 1, distance), meets && expected <= 1);
        // The distance is written whenever the ray meets the box, even past the limit of 1 where
        // the call returns false.
        ASSERT_NEAR(distance, meets ? expected : -1, 1e-5);
        // This limit is compared with the multiple of the direction, not with a distance, and is
        // exclusive.
        ASSERT_EQ(AABB::IntersectRayRecord(ray, box, &point, &squared), meets && enter < ray.length);
        if (squared >= 0) {
            ASSERT_TRUE(Near(point, FromGlm(ToGlm(ray.origin) + ToGlm(ray.direction) * enter)));
            ASSERT_NEAR(squared, expected * expected, 1e-5);
            hits += enter > 0;
        }
    }
    // Guards against samples that hardly ever hit from outside, which would leave the checks above
    // nearly empty.
    EXPECT_GT(hits, kRounds / 20);

    const AABB box = {{0, 0, 0}, {1, 1, 1}};
    float distance = 0;
    // The ray slides along an edge and enters at exactly 2: the inclusive limit accepts it and the
    // exclusive one does not. An origin already on the box hits even with length 0.
    EXPECT_TRUE(box.IntersectRay({-2, 1, 0}, {1, 0, 0}, 2, distance));
    EXPECT_FALSE(AABB::IntersectRayRecord({{-2, 1, 0}, {1, 0, 0}, 2}, box, nullptr, nullptr));
    EXPECT_TRUE(AABB::IntersectRayRecord({{1, 1, 0}, {1, 0, 0}, 0}, box, nullptr, nullptr));
    AABB bounds;
    EXPECT_TRUE(Same(Ray{{1, 2, 3}, {1, -1, 0}, 4}.GetBounds(bounds), {{1, -2, 3}, {5, 2, 3}}));
}

TEST(Rays, HitTheFrontOfATriangleEvenBehindTheirOrigin) {
    Samples samples;
    int hits = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The ray is built around a known point of the triangle's plane.
        const Vector3 a = samples.Point(), b = samples.Point(), c = samples.Point();
        const Vector3 direction = samples.Point();
        const auto [u, v, t] = samples.Point(-0.4f, 1);
        const Vector3 target = a + (b - a) * u + (c - a) * v;
        // Stepping back by t puts the crossing at parameter t, so a negative t places the triangle
        // behind the origin.
        const Ray ray = {target - direction * t, direction, 0.8f};
        const glm::dvec3 normal = glm::cross(ToGlm(b - a), ToGlm(c - a));
        const double facing = -glm::dot(normal, ToGlm(direction));
        // Rays nearly parallel to the plane, and tiny triangles, would magnify rounding beyond the
        // tolerances.
        if (std::abs(facing) < 0.5)
            continue;

        Vector3 point, unitNormal, found;
        const bool hit = IntersectRayTriangle(ray, a, b, c, &point, &found.z, &unitNormal, found.x, found.y);
        // There is no lower bound on t: a front face behind the origin still hits, and its squared
        // parameter loses the sign, so -0.4 is reported as 0.16.
        ASSERT_EQ(hit, facing > 0 && u >= 0 && v >= 0 && u + v <= 1 && t <= ray.length);
        if (hit) {
            ASSERT_TRUE(Near(found, {u, v, t * t}, 1e-4f));
            ASSERT_TRUE(Near(point, target, 1e-4f));
            ASSERT_TRUE(Near(unitNormal, FromGlm(glm::normalize(normal))));
            ++hits;
        }
    }
    EXPECT_GT(hits, kRounds / 20);

    const Ray justLongEnough = {{0.25f, 0.5f, 1}, {0, 0, -1}, 1};
    EXPECT_TRUE(
        IntersectRayTriangle(justLongEnough, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr, nullptr, nullptr));
    // Position comes from the first three floats and the attribute from the last two. With u =
    // 0.25 and v = 0.5 the weights are 0.25, 0.25 and 0.5, giving 1 + 2 + 8 = 11 and 0 + 1 - 4 =
    // -3.
    const float vertices[][8] = {
        {0, 0, 0, 9, 9, 9, 4, 0}, {1, 0, 0, 9, 9, 9, 8, 4}, {0, 1, 0, 9, 9, 9, 16, -8}};
    Vector2 attribute;
    EXPECT_TRUE(IntersectRayTriangle(justLongEnough, vertices[0], vertices[1], vertices[2], nullptr, nullptr,
                                     nullptr, &attribute));
    // Swapping two vertices turns the back to the ray. The attribute must then keep its earlier
    // value, so it is compared only after this call.
    EXPECT_FALSE(IntersectRayTriangle(justLongEnough, vertices[0], vertices[2], vertices[1], nullptr, nullptr,
                                      nullptr, &attribute));
    EXPECT_TRUE(Same(attribute, {11, -3}));
}

TEST(Rays, HitTheUpperHalfOfAnEllipsoid) {
    // The origins are relative to the centre of a dome with radius 4 and height 2.
    const struct {
        Vector3 origin, direction;
        // The parameter counts multiples of the direction: at height 1.2 the radius is 4 * 0.8 =
        // 3.2, so from 9 with step 2 the hit is at 5.8 / 2 = 2.9. It goes in as the nearest hit
        // known and is replaced only by a smaller one.
        float nearest, expected;
    } cases[] = {
        {{0, 1, -5}, {0, 0, 1}, 100, 5 - std::sqrt(12.0f)},
        {{9, 1.2f, 0}, {-2, 0, 0}, 100, 2.9f},
        {{9, 1.2f, 0}, {-2, 0, 0}, 2, 2},    // something nearer is known
        {{9, 1.2f, 0}, {2, 0, 0}, 100, 100}, // behind the origin
        {{9, -1, 0}, {-1, 0, 0}, 100, 100},  // through the lower half
        {{9, 3, 0}, {-1, 0, 0}, 100, 100},   // over the top
        {{8, 2, 0}, {-1, 0, 0}, 100, 8},     // grazing the top
        {{0, 1, 0}, {0, 1, 0}, 100, 1},      // from inside, upward
        {{0, 1, 0}, {0, -1, 0}, 100, 100},   // from inside, downward
        {{0, -5, 0}, {0, 1, 0}, 100, 3},     // in below and out above
        {{0, 5, 0}, {0, 0, 0}, 100, 100},
    };
    const Vector3 centre = {1, 2, 3};
    for (const auto& [origin, direction, nearest, expected] : cases) {
        float t = nearest;
        EXPECT_EQ(IntersectRayDome(centre + origin, direction, centre, 4, 2, t), expected < nearest);
        EXPECT_NEAR(t, expected, 1e-5);
    }
}

TEST(Planes, BuildersAndDistances) {
    Plane plane;
    // The point lies on this plane because 0.6 * 3 + 0.8 * 4 = 5. The weighted builders form the
    // normal from 2 * (7, 3, 4) plus or minus the second vector, giving (0, 9, 12) and (0, 3, 4)
    // before normalizing.
    const Plane expected = {0, 0.6f, 0.8f, -5};
    const Vector3 p = {7, 3, 4};
    EXPECT_TRUE(Near(Plane::FromPoints(plane, p, {9, 3, 4}, {0, 7, 1}), expected));
    EXPECT_TRUE(Near(Plane::ThroughPointAlong(p, {1, 1, 1}, {1, 7, 9}, plane), expected));
    EXPECT_TRUE(Near(Plane::ThroughPointWeighted({7, 3, 4, 2}, {-14, 3, 4}), expected));
    EXPECT_TRUE(Near(Plane::ThroughPointWeightedMinus({7, 3, 4, 2}, {14, 3, 4}), expected));
    EXPECT_TRUE(Near(Plane{0, 3, 4, -25}.Normalize(), expected));
    // A normal this short is left as it is instead of being scaled up, and collinear points yield
    // a zero plane.
    EXPECT_TRUE(Same(Plane{0, 1e-5f, 0, 2}.Normalize(), {0, 1e-5f, 0, 2}));
    EXPECT_TRUE(Same(Plane::FromPoints(plane, p, p * 2, p * 3), {0, 0, 0, 0}));

    EXPECT_FLOAT_EQ(expected.SignedDistance({1, 6, 8}), 5);
    // The two distances take the fourth component with opposite signs: the normal part is 10, so
    // they give 10 - 5 and 10 + 5.
    EXPECT_FLOAT_EQ(expected.OffsetDistance({1, 6, 8}), 15);
    EXPECT_FLOAT_EQ(expected.Dot4({1, 6, 8, 3}), -5);
    EXPECT_TRUE(Same(
        Vector3{Plane::YZ.SignedDistance(p), Plane::XZ.SignedDistance(p), Plane::XY.SignedDistance(p)}, p));
}

TEST(Planes, MeetRaysAndLines) {
    const Plane plane = {0, 1, 0, -2};
    const struct {
        Vector3 origin, direction;
        float t;
        bool rayHits;
    } cases[] = {
        {{1, 6, 1}, {3, -2, 1}, 2, true},        {{1, 0, 1}, {3, 4, 1}, 0.5f, true},
        {{1, 6, 1}, {3, 2, 1}, -2, false},       {{1, 2, 1}, {3, 2, 1}, 0, true},
        {{1, 1, 1}, {0, 1e-5f, 0}, 1e5f, false},
    };
    for (const auto& [origin, direction, expected, rayHits] : cases) {
        SCOPED_TRACE(expected);
        const Vector3 meeting = origin + direction * expected;
        // The sentinels must survive a miss. The last row is a miss for the ray because its
        // direction is almost parallel to the plane, though the line version still finds the
        // point.
        Vector3 point = Vector3::Max;
        float t = -9;
        EXPECT_EQ(plane.RayParameter(origin, direction, t), rayHits);
        EXPECT_EQ(t, rayHits ? expected : -9);
        EXPECT_EQ(plane.RayParameter(origin, direction, point), rayHits);
        EXPECT_TRUE(Same(point, rayHits ? meeting : Vector3::Max));

        plane.LineParameter(origin, direction, point = {}, t);
        EXPECT_FLOAT_EQ(t, expected);
        EXPECT_TRUE(Near(point, meeting));
        EXPECT_TRUE(plane.IntersectRay({origin, direction, 4}, t));
        // The result is a fraction of the ray's length of 4, and a crossing behind the origin
        // still returns true.
        EXPECT_FLOAT_EQ(t, expected / 4);
        // This function expects the offset with the opposite sign, so {0, 1, 0, 2} is the same
        // plane y = 2. Crossings beyond the ends of the segment count too.
        EXPECT_EQ(Plane::IntersectSegmentOffset(point = {}, {0, 1, 0, 2}, origin, origin + direction),
                  &point);
        EXPECT_TRUE(Near(point, meeting));
    }

    const Vector3 parallel = {1, 0, 0};
    Vector3 point;
    float t = 1;
    EXPECT_FALSE(plane.IntersectRay({{}, parallel, 4}, t));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(Plane::IntersectSegmentOffset(point, plane, {}, parallel), nullptr);
    // A parallel line that lies in the plane meets it at its origin, while one off the plane gets
    // an infinite parameter.
    plane.LineParameter({0, 2, 0}, parallel, point);
    EXPECT_TRUE(Same(point, {0, 2, 0}));
    plane.LineParameter({}, parallel, t);
    EXPECT_EQ(t, kInfinity);
}

} // namespace
} // namespace Zorv
