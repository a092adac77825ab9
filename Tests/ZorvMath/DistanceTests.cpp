/*
 * Compares distance functions for points, lines, segments, triangles and cylinders with answers
 * found another way. The segment and triangle tests feed a grid of samples to Nearest, which keeps
 * the smallest squared distance with its grid position and then judges the claimed value. Three
 * tests also collect those positions in sets, whose final sizes prove that the random cases
 * reached each kind of nearest feature. Lines, triangle coordinates and the cylinder are checked
 * against formulas, and degenerate shapes against fixed results.
 */
#include "Reference.h"
#include "ZorvMath/Geometry/Triangle.h"

#include <set>

// The judge is dense sampling: the nearest sample is never nearer than the true distance, and farther by
// no more than the spacing allows.

namespace Zorv {
namespace {

using namespace Testing;

constexpr int kSteps = 100;
constexpr int kCases = 300;

/// The nearest of the samples, and where in its grid it lies.
struct Nearest {
    float squared = kInfinity;
    int i = 0;
    int j = 0;

    void Offer(const Vector3& p, const Vector3& q, int atI = 0, int atJ = 0) {
        const float offered = (p - q).LengthSquared();
        if (offered < squared)
            *this = {offered, atI, atJ};
    }

    /// `slack` is the greatest distance from a point of the shapes to its nearest sample.
    testing::AssertionResult Confirms(float claimedSquared, float slack) const {
        // With a sampled 0.25 and a slack of 0.02, claims from 0.2304 to 0.25002 pass. The upper
        // limit allows for rounding, the lower one for the gaps in the grid. A NaN claim fails the
        // comparisons.
        if (claimedSquared <= squared + 2e-5f && std::sqrt(claimedSquared) >= std::sqrt(squared) - slack)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << claimedSquared << " against " << squared << " by sampling";
    }
};

Vector3 Along(const Vector3& a, const Vector3& b, int step) {
    return a + (b - a) * (static_cast<float>(step) / kSteps);
}

/// 0 at the start, 2 at the end and 1 between them.
int Stretch(int step) {
    return (step > 0) + (step == kSteps);
}

void OfferSegments(Nearest& nearest, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j)
            nearest.Offer(Along(a, b, i), Along(c, d, j), i, j);
    }
}

void OfferTriangle(Nearest& nearest, const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    for (int i = 0; i <= kSteps; ++i) {
        // i and j are the weights of b and c in hundredths, so keeping their sum within kSteps
        // keeps the sample inside the triangle.
        for (int j = 0; i + j <= kSteps; ++j)
            nearest.Offer(p, Along(a, b, i) + Along(a, c, j) - a, i, j);
    }
}

TEST(Distances, PointToSegmentAndLine) {
    Samples samples;
    std::set<int> regions;
    for (int round = 0; round < kCases; ++round) {
        const Vector3 p = samples.Point(), a = samples.Point(-1, 1), b = samples.Point(-1, 1);
        Nearest nearest;
        for (int i = 0; i <= kSteps; ++i)
            nearest.Offer(p, Along(a, b, i), i);
        regions.insert(Stretch(nearest.i));
        const float squared = DistanceSquaredPointSegment(p, a, b);
        // Coordinates from -1 to 1 allow a segment of 2 * sqrt(3), about 3.46. Samples are then at
        // most 0.035 apart, and no point is farther than about 0.0173 from one.
        ASSERT_TRUE(nearest.Confirms(squared, 0.018f));
        ASSERT_FLOAT_EQ(PointToSegmentDistanceSquared(p, a, b), squared);
        ASSERT_FLOAT_EQ(DistancePointSegment(p, a, b), std::sqrt(squared));
        ASSERT_FLOAT_EQ(PointToSegmentDistance(p, a, b), std::sqrt(squared));

        const double height = glm::length(glm::cross(ToGlm(p - a), glm::normalize(ToGlm(b - a))));
        float t = kNaN;
        ASSERT_NEAR(DistancePointLine(p, a, b), height, 1e-5);
        ASSERT_NEAR(DistancePointLineParam(p, a, b, t), height, 1e-5);
        // t is not clamped to the segment: it marks the foot of the perpendicular, where the
        // offset to p is at right angles to the line. It started as NaN, so this also fails if t
        // was never written.
        ASSERT_NEAR(Dot(a + (b - a) * t - p, b - a), 0, 1e-5);
    }
    EXPECT_EQ(regions.size(), 3u);

    // For a segment without length the two families differ: one measures to the single point, here
    // 2 squared, and the other gives NaN.
    EXPECT_EQ(PointToSegmentDistanceSquared({1, 1, 3}, Vector3::One, Vector3::One), 4);
    EXPECT_TRUE(std::isnan(DistancePointSegment({1, 1, 3}, Vector3::One, Vector3::One)));
}

TEST(Distances, PointToTriangle) {
    Samples samples;
    std::set<std::array<bool, 3>> regions;
    for (int round = 0; round < kCases; ++round) {
        const Vector3 p = samples.Point(-1, 1);
        const Vector3 a = samples.Point(-1, 1), b = samples.Point(-1, 1), c = samples.Point(-1, 1);
        Nearest nearest;
        OfferTriangle(nearest, p, a, b, c);
        // The flags stand for edge a-c, edge a-b and edge b-c. A corner sets two of them: b, at i
        // = 100 and j = 0, sets the last two.
        regions.insert({nearest.i == 0, nearest.j == 0, nearest.i + nearest.j == kSteps});
        const float squared = DistanceSquaredPointTriangle(p, a, b, c);
        ASSERT_TRUE(nearest.Confirms(squared, 0.02f));
        ASSERT_NEAR(DistanceSquaredPointTriangleRef(p, {&a, &b, &c}), squared, 1e-5);
        ASSERT_NEAR(DistancePointTriangle(p, a, b, c), std::sqrt(squared), 1e-5);

        const Vector3 coordinates = samples.Point(-1, 1);
        const glm::dvec3 edge1 = ToGlm(b - a), edge2 = ToGlm(c - a);
        // Only the normal has unit length, so x and y count in whole edges and z in plain
        // distance.
        const glm::dmat3 frame(edge1, edge2, glm::normalize(glm::cross(edge1, edge2)));
        const Vector3 point = a + FromGlm(frame * ToGlm(coordinates));
        Vector3 out;
        ASSERT_TRUE(Near(TrianglePointFromCoordinates(out, coordinates, a, b, c), point));
        ASSERT_TRUE(Near(TriangleCoordinatesOfPoint(out, point, a, b, c), coordinates, 1e-4f));
    }
    // The inside, three edges and three corners.
    EXPECT_EQ(regions.size(), 7u);
}

TEST(Distances, TriangleWithoutArea) {
    const Vector3 a = {0, 0, 0}, b = {1, 0, 0}, c = {3, 0, 0}, p = {2, 2, 0};
    Vector3 out = p;
    EXPECT_FALSE(IsTriangleValid(a, b, c));
    EXPECT_EQ(DistancePointTriangle(p, a, b, c), 1e9f);
    EXPECT_EQ(DistanceSquaredPointTriangle(p, a, b, c), 1e9f);
    EXPECT_TRUE(Same(TriangleCoordinatesOfPoint(out, p, a, b, c), Vector3::Zero));
    // This variant still measures the collapsed shape: (2, 0, 0) is 2 away, which gives 4, and the
    // lone point a gives 4 + 4 = 8. The functions above answer 1e9 instead, squared or not.
    EXPECT_FLOAT_EQ(DistanceSquaredPointTriangleRef(p, {&a, &b, &c}), 4);
    EXPECT_FLOAT_EQ(DistanceSquaredPointTriangleRef(p, {&a, &a, &a}), 8);
}

TEST(Distances, SegmentToSegment) {
    Samples samples;
    std::set<int> regions;
    for (int round = 0; round < kCases; ++round) {
        const Vector3 a = samples.Point(-1, 1), b = samples.Point(-1, 1), c = samples.Point(-1, 1);
        const bool parallel = round % 5 == 0;
        const Vector3 d = parallel ? c + (b - a) * samples.Between(-1, 1) : samples.Point(-1, 1);
        Nearest nearest;
        OfferSegments(nearest, a, b, c, d);
        // Parallel segments can be equally near along a whole stretch, where rounding would decide
        // which position is recorded.
        if (!parallel)
            regions.insert(3 * Stretch(nearest.i) + Stretch(nearest.j));
        ASSERT_TRUE(nearest.Confirms(
            DistanceSquaredSegmentSegment(Segment::Between(a, b), Segment::Between(c, d)), 0.02f));
    }
    EXPECT_EQ(regions.size(), 9u);
    // A segment is given as centre, direction and half length. These two run along X from -1 to 1
    // and from 2 to 6, which leaves a gap of 1.
    EXPECT_EQ(DistanceSquaredSegmentSegment({{0, 0, 0}, {1, 0, 0}, 1}, {{4, 0, 0}, {-1, 0, 0}, 2}), 1);
}

TEST(Distances, SegmentToTriangleMeasuresEdgesAndEndsOnly) {
    Samples samples;
    for (int round = 0; round < kCases; ++round) {
        const Vector3 p = samples.Point(-1, 1), q = samples.Point(-1, 1);
        const Vector3 a = samples.Point(-1, 1), b = samples.Point(-1, 1), c = samples.Point(-1, 1);
        Nearest nearest;
        OfferSegments(nearest, p, q, a, b);
        OfferSegments(nearest, p, q, b, c);
        OfferSegments(nearest, p, q, c, a);
        OfferTriangle(nearest, p, a, b, c);
        OfferTriangle(nearest, q, a, b, c);
        ASSERT_TRUE(
            nearest.Confirms(DistanceSquaredSegmentTriangle(Segment::Between(p, q), {&a, &b, &c}), 0.02f));
    }

    const Vector3 a = {0, 0, 0}, b = {9, 0, 0}, c = {0, 9, 0};
    // The segment pierces the triangle at (2, 2, 0), yet the result is 1, the distance of its ends
    // at z = -1 and z = 1. No edge is nearer than 2.
    EXPECT_NEAR(DistanceSquaredSegmentTriangle({{2, 2, 0}, {0, 0, 1}, 1}, {&a, &b, &c}), 1, 1e-5);
    // The true square is about 1e14, but the result stops at 1e11.
    EXPECT_EQ(DistanceSquaredSegmentTriangle({{0, 0, 1e7f}, {0, 0, 1}, 1}, {&a, &b, &c}), 1e11f);
}

TEST(Distances, CylinderAndSphere) {
    Samples samples;
    std::set<std::tuple<int, bool, bool>> outcomes;
    for (int round = 0; round < kRounds; ++round) {
        // In its own space the cylinder has radius 1 and runs along Z from 0 to 2.
        const glm::dmat4 frame = Placement(Vector3::One, samples.Rotation(), samples.Point());
        const Vector3 p = samples.Point() + Vector3{0, 0, 1};
        const float radius = samples.Between(0.1f, 1);
        const float fromAxis = std::hypot(p.x, p.y);
        // The excess beyond the side and the excess beyond an end are the legs of a right
        // triangle: (1.3, 0, 2.4) lies 0.3 and 0.4 outside, so 0.5 away.
        const bool expected =
            std::hypot(std::max(fromAxis - 1, 0.0f), p.z - std::clamp(p.z, 0.0f, 2.0f)) <= radius;
        ASSERT_EQ(
            CylinderIntersectsSphere(Apply(frame, {}), Apply(frame, {0, 0, 2}), 1, Apply(frame, p), radius),
            expected);
        outcomes.insert({(p.z > 0) + (p.z > 2), fromAxis > 1, expected});
    }
    // Hit and miss in each of six regions, except for a miss from inside.
    EXPECT_EQ(outcomes.size(), 11u);

    EXPECT_TRUE(CylinderIntersectsSphere({}, {0, 0, 2}, 1, {3, 0, 1}, 2));
    // When both ends coincide, the cylinder's radius of 5 plays no part: the sphere must reach the
    // point itself, and touching it is enough.
    EXPECT_TRUE(CylinderIntersectsSphere({}, {}, 5, {2, 0, 0}, 2));
    EXPECT_FALSE(CylinderIntersectsSphere({}, {}, 5, {2.1f, 0, 0}, 2));
}

} // namespace
} // namespace Zorv
