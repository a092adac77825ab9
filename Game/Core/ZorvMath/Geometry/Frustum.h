#pragma once

#include "ZorvMath/Geometry/Plane.h"

namespace Zorv {

class Matrix44;

/// The volume that a camera sees. The tests go plane by plane: they never reject what is visible, but may
/// accept something that lies just outside an edge.
struct Frustum {
    /// The eye, the four far corners and the four near corners. Each four run from the lower right over the
    /// upper right and upper left to the lower left.
    std::array<Vector3, 9> points{};
    /// Right, left, top, bottom, far and near, with the inside in front.
    std::array<Plane, 6> planes{};
    /// For each plane, where in BoxFloats to find the corner that lies farthest along its normal.
    std::array<std::array<uint32, 3>, 6> cornerIndices{};
    /// Around all the points, the eye included.
    AABB bounds;

    // These two set every member. `camera` leads from camera space, which looks along -Z, to the world. One
    // that mirrors turns all planes outward. Mind the order of near and far.

    /// The view reaches half of `angleUp` above the line of sight and half of `angleDown` below it.
    void SetFromCamera(const Matrix44& camera, float aspect, float angleUp, float angleDown,
                       float farDistance, float nearDistance);
    void SetFromOrthographic(const Matrix44& camera, float width, float height, float nearDistance,
                             float farDistance);

    /// From the points, for sides that meet in the eye.
    void ComputePlanes();
    /// From the corners alone.
    void ComputePlanesFromCorners();
    /// From the planes. The box tests need it after every change of them.
    void ComputeCornerIndices();

    /// kBoxInFront when wholly inside, kBoxBehind when wholly behind a plane, else kBoxStraddles.
    int ClassifyBox(BoxFloats box) const;
    int ClassifyBox(const AABB& box) const { return ClassifyBox(box.ToFloats()); }
    bool IntersectsBox(BoxFloats box) const;
    bool IntersectsBox(const AABB& box) const { return IntersectsBox(box.ToFloats()); }

    /// The w of `centre` is 1 for an ordinary point.
    bool IntersectsSphere(const Vector4& centre, float radius) const;
    bool IntersectsSphereSquared(const Vector4& centre, float radiusSquared) const;
};

static_assert(sizeof(Frustum) == 75 * sizeof(float) && std::is_trivially_copyable_v<Frustum>);

} // namespace Zorv
