/*
 * Builds a cut-off cone from its angle or from its two radii, and tests points against it. Both
 * constructors derive the remaining values and enclose the far cap in a square for the bounds.
 * ContainsPoint relies on a unit axis and on the stored cosine.
 */
#include "ZorvMath/Geometry/Cone.h"

#include "ZorvMath/Transforms/Matrix44.h"

namespace Zorv {
namespace {

/// The box around a point and a square, which reaches from its centre by `side` and by `up`.
AABB PyramidBounds(const Vector3& tip, const Vector3& centre, const Vector3& side, const Vector3& up) {
    AABB bounds;
    for (const Vector3& p :
         {tip, centre + side + up, centre + side - up, centre - side + up, centre - side - up})
        bounds.AddPoint(p);
    return bounds;
}

} // namespace

Cone::Cone(const Vector3& apex, const Vector3& unitAxis, float halfAngle, float nearDistance,
           float farDistance)
    : apex(apex),
      axis(unitAxis),
      halfAngle(halfAngle),
      cosHalfAngle(static_cast<float>(std::cos(double{halfAngle}))),
      nearDistance(nearDistance),
      farDistance(farDistance) {
    const Vector3 farCentre = apex + axis * farDistance;
    const auto farRadius = static_cast<float>(farDistance * std::tan(double{halfAngle}));

    Vector3 up = {1, 0, 0};
    // LookAt needs an up vector that is not parallel to the view, so an axis along X takes Y
    // instead.
    if (Cross(up, (farCentre - apex).GetNormalized()).LengthSquared() <= kNearZero)
        up = {0, 1, 0};
    Matrix44 frame;
    Matrix44::LookAt(frame, apex, farCentre, up).Transpose();
    bounds = PyramidBounds(apex, farCentre, frame.GetRow(0) * farRadius, frame.GetRow(1) * farRadius);
}

// By similar triangles, radii of 1 and 3 with a length of 4 put the far cap 6 and the near cap 2
// from the apex.
Cone::Cone(const Matrix44& frame, float nearRadius, float farRadius, float length)
    : axis(frame.GetRow(2)), farDistance(length / (1 - nearRadius / farRadius)) {
    nearDistance = farDistance - length;
    halfAngle = static_cast<float>(std::atan2(double{farRadius}, double{farDistance}));
    cosHalfAngle = static_cast<float>(std::cos(double{halfAngle}));
    apex = frame.GetTranslation() - axis * nearDistance;
    bounds = PyramidBounds(frame.GetTranslation(), apex + axis * farDistance, frame.GetRow(0) * farRadius,
                           frame.GetRow(1) * farRadius);
}

bool Cone::ContainsPoint(const Vector3& p, float margin) const {
    const auto seenFrom = [&](float distance) { return p - (apex + axis * distance); };
    if (Dot(seenFrom(nearDistance - margin), axis) < 0 || Dot(seenFrom(farDistance + margin), axis) >= 0)
        return false;
    // Moving the apex back by the margin shifts the side outward by margin * sin(halfAngle), which
    // is 1 for a margin of 2 at 30 degrees.
    const Vector3 fromApex = seenFrom(-margin);
    // Compares the angle to the axis through its cosine, with no arccosine or division, so a point
    // on the apex itself passes.
    return fromApex.Length() * cosHalfAngle <= Dot(fromApex, axis);
}

} // namespace Zorv
