#include "ZorvMath/Planar/Box2D.h"

#include <algorithm>

namespace Zorv {
namespace {

/// Positive when `p` lies to the left of the line from `a` to `b`.
float Side(const Vector2& a, const Vector2& b, const Vector2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

} // namespace

bool SegmentIntersectsBox2D(const Box2D& box, const Vector2& p, const Vector2& q) {
    const float left = std::max(std::min(p.x, q.x), box.minX);
    const float right = std::min(std::max(p.x, q.x), box.maxX);
    if (p.x == q.x)
        return left <= right &&
               std::max(std::min(p.y, q.y), box.minY) < std::min(std::max(p.y, q.y), box.maxY);
    if (left >= right)
        return false;

    const auto heightAt = [&](float x) { return std::lerp(p.y, q.y, (x - p.x) / (q.x - p.x)); };
    const auto [low, high] = std::minmax({heightAt(left), heightAt(right)});
    return high >= box.minY && low <= box.maxY;
}

bool TriangleIntersectsBox2D(const Box2D& box, const Vector2& a, const Vector2& b, const Vector2& c) {
    if (SegmentIntersectsBox2D(box, a, b) || SegmentIntersectsBox2D(box, b, c) ||
        SegmentIntersectsBox2D(box, c, a))
        return true;
    // No edge crosses the box, so it lies on the same side of the outline as its centre.
    const Vector2 centre = Vector2{box.minX + box.maxX, box.minY + box.maxY} * 0.5f;
    const auto [least, greatest] = std::minmax({Side(a, b, centre), Side(b, c, centre), Side(c, a, centre)});
    return least > 0 || greatest < 0;
}

} // namespace Zorv
