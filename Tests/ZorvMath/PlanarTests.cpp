/*
 * Checks plane geometry against answers found another way. Segment and triangle tests on a fixed
 * box are compared with a separating-axis reference over random shapes, while a table pins the
 * touching cases. Rectangle subtraction is checked twice: a table fixes the pieces and their
 * order, and counting cells on a small grid shows that random cuts remove just what they cover.
 */
#include "Samples.h"
#include "ZorvMath/Planar/Box2D.h"
#include "ZorvMath/Planar/IntRect.h"
#include "ZorvMath/Planar/Rect.h"

namespace Zorv {
namespace {

using namespace Testing;

constexpr Box2D kBox = {1, 1, 3, 3};

/// Two convex shapes are apart exactly when the normal of some edge separates them.
bool OverlapsBox(const std::vector<Vector2>& shape) {
    // The box contributes the two axis normals and the loop adds one per edge of the shape. Two
    // equal points give a zero normal, on which everything projects to 0, so it never separates.
    std::vector<Vector2> normals = {{1, 0}, {0, 1}};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Vector2 edge = shape[(i + 1) % shape.size()] - shape[i];
        normals.push_back({-edge.y, edge.x});
    }
    return std::ranges::none_of(normals, [&](const Vector2& normal) {
        const auto along = [&](const Vector2& p) { return double{p.x} * normal.x + double{p.y} * normal.y; };
        const auto [first, last] = std::ranges::minmax(shape, {}, along);
        const auto [least, greatest] =
            std::minmax({along({1, 1}), along({1, 3}), along({3, 1}), along({3, 3})});
        // Strict comparisons make mere contact count as overlap, unlike some rows of the table
        // below, so this reference suits random shapes rather than exact touching.
        return along(last) < least || along(first) > greatest;
    });
}

TEST(Boxes2D, SegmentsAndTrianglesMatchTheSeparatingAxes) {
    Samples samples;
    const auto point = [&] { return samples.Any<Vector2>() * 6 + 2; };
    for (int round = 0; round < kRounds; ++round) {
        const Vector2 a = point(), c = point();
        Vector2 b = point();
        // A third each are vertical and horizontal.
        if (const int axis = round % 3; axis < 2)
            b[axis] = a[axis];
        ASSERT_EQ(SegmentIntersectsBox2D(kBox, a, b), OverlapsBox({a, b})) << round;
        ASSERT_EQ(TriangleIntersectsBox2D(kBox, a, b, c), OverlapsBox({a, b, c})) << round;
    }
}

TEST(Boxes2D, TouchingAndEnclosing) {
    // Running along a side is a hit, while a single point inside is a miss. Of the two segments
    // that end at (2, 1), the vertical one misses and the slanted one hits.
    const struct {
        Vector2 p, q;
        bool expected;
    } segments[] = {
        {{0, 1}, {4, 1}, true},  {{3, 0}, {3, 4}, true},  {{0, 0}, {1, 1}, false}, {{0, 2}, {1, 2}, false},
        {{2, 0}, {2, 1}, false}, {{2, 2}, {2, 2}, false}, {{1, 0}, {2, 1}, true},
    };
    for (const auto& [p, q, expected] : segments) {
        EXPECT_EQ(SegmentIntersectsBox2D(kBox, p, q), expected) << p.x << ", " << p.y;
        EXPECT_EQ(SegmentIntersectsBox2D(kBox, q, p), expected) << p.x << ", " << p.y;
    }
    // The edge x + y = 9 passes beyond the box corner (3, 3), where the sum is 6, so the box lies
    // wholly inside and no edge meets it. Both windings must agree.
    EXPECT_TRUE(TriangleIntersectsBox2D(kBox, {0, 0}, {9, 0}, {0, 9}));
    EXPECT_TRUE(TriangleIntersectsBox2D(kBox, {0, 0}, {0, 9}, {9, 0}));
    EXPECT_FALSE(TriangleIntersectsBox2D(kBox, {5, 5}, {6, 6}, {7, 7}));
}

TEST(Rects, EdgesIntersectionAndUnion) {
    const Rect rect = {1, 2, 3, 4};
    const struct {
        Vector2 p;
        bool inside, insideOrOnEdge;
    } points[] = {{{1, 2}, true, true},      {{4, 3}, false, true},     {{2, 6}, false, true},
                  {{0.9f, 3}, false, false}, {{2, 1.9f}, false, false}, {{4.1f, 3}, false, false},
                  {{2, 6.1f}, false, false}};
    for (const auto& [p, inside, insideOrOnEdge] : points) {
        EXPECT_EQ(rect.ContainsPoint(p), inside) << p.x << ", " << p.y;
        EXPECT_EQ(rect.ContainsPointInclusive(p), insideOrOnEdge) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(Same(Rect(rect).Intersect({2, 0, 9, 5}), {2, 2, 2, 3}));
    // Disjoint rectangles keep a negative size: the left edge is max(1, 6) = 6 and the right edge
    // min(4, 7) = 4, giving width -2.
    EXPECT_TRUE(Same(Rect(rect).Intersect({6, 3, 1, 1}), {6, 3, -2, 1}));
    EXPECT_TRUE(Same(Rect(rect).Union({2, 0, 9, 5}), {1, 0, 10, 6}));
}

TEST(Rects, SubtractionGivesItsPiecesInOrder) {
    const IntRect whole = {0, 0, 10, 10};
    const struct {
        IntRect rect, cut;
        std::vector<IntRect> pieces;
    } cases[] = {
        {whole, {2, 3, 5, 7}, {{0, 0, 2, 10}, {2, 0, 10, 3}, {5, 3, 10, 10}, {2, 7, 5, 10}}},
        {whole, {5, 0, 10, 10}, {{0, 0, 5, 10}}},
        {whole, {10, 0, 20, 10}, {whole}},
        {whole, {7, 7, 3, 3}, {whole}},
        {whole, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {}},
        {{4, 0, 4, 10}, {20, 20, 30, 30}, {}},
    };
    std::vector<IntRect> out;
    for (const auto& [rect, cut, pieces] : cases) {
        // The vector is reused, so pieces left from the previous case must be replaced, not
        // appended to.
        SubtractRect(rect, cut, out);
        EXPECT_EQ(out, pieces);
    }
}

TEST(Rects, SubtractionKeepsExactlyTheUncutCells) {
    constexpr int kSide = 12;
    const auto covers = [](const IntRect& r, int x, int y) {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    };
    Samples samples;
    // The ranges of the low and high edges overlap, so some rectangles are empty or inverted, such
    // as left 7 with right 4. They cover no cell.
    const auto anyRect = [&] {
        return IntRect{samples.Integer(0, 7), samples.Integer(0, 7), samples.Integer(4, kSide),
                       samples.Integer(4, kSide)};
    };
    std::vector<IntRect> out;
    for (int round = 0; round < 500; ++round) {
        std::vector<IntRect> list = {anyRect(), anyRect(), anyRect()};
        const IntRect cut = anyRect();
        SubtractRectFromList(list, cut, out);
        for (int x = -1; x <= kSide; ++x) {
            for (int y = -1; y <= kSide; ++y) {
                const auto here = [&](const IntRect& r) { return covers(r, x, y); };
                // Counts are compared, not mere coverage, because the three rectangles may overlap
                // and a cell must keep its multiplicity.
                ASSERT_EQ(std::ranges::count_if(out, here),
                          here(cut) ? 0 : std::ranges::count_if(list, here));
            }
        }
        ASSERT_TRUE(std::ranges::none_of(out, &IntRect::IsEmpty));
        // Passing the list as its own output overwrites it, so this has to follow the cell counts
        // that read it.
        SubtractRectFromList(list, cut, list);
        ASSERT_EQ(list, out);
    }
}

} // namespace
} // namespace Zorv
