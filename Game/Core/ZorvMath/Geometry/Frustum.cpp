/*
 * Builds the corner points, planes and bounds of a camera's view, and tests boxes and spheres
 * against the planes. Both setters work in a fixed order: points in world space, then planes from
 * points, then corner indices from plane normals. The tests read only the planes and, for boxes,
 * the corner indices, so changing the points has no effect on them until the later steps are run
 * again.
 */
#include "ZorvMath/Geometry/Frustum.h"

#include "ZorvMath/Transforms/Matrix44.h"

namespace Zorv {
namespace {

/// The three points that span each plane.
using PlanePoints = uint32[6][3];
// Indices into `points`: 0 is the eye, 1 to 4 are far and 5 to 8 are near. The order within a
// triple decides which way the normal points, here inward.
constexpr PlanePoints kThroughEye = {{1, 0, 2}, {3, 0, 4}, {2, 0, 3}, {4, 0, 1}, {4, 2, 3}, {8, 7, 6}};
// Each side takes two far corners and a near one, because the parallel sides of an orthographic
// view do not pass through the eye.
constexpr PlanePoints kThroughCorners = {{1, 5, 2}, {3, 7, 4}, {2, 6, 3}, {4, 8, 1}, {4, 2, 3}, {8, 7, 6}};

/// The far or the near face, in camera space.
struct Face {
    float halfWidth;
    float bottom;
    float top;
    float distance;
};

void PlacePoints(Frustum& frustum, const Matrix44& camera, const Face& farFace, const Face& nearFace) {
    auto next = frustum.points.begin();
    *next++ = Vector3::Zero;
    for (const Face& face : {farFace, nearFace}) {
        *next++ = {face.halfWidth, face.bottom, -face.distance};
        *next++ = {face.halfWidth, face.top, -face.distance};
        *next++ = {-face.halfWidth, face.top, -face.distance};
        *next++ = {-face.halfWidth, face.bottom, -face.distance};
    }
    frustum.bounds.SetEmpty();
    // The point is transformed in place, so from here on `points` holds world positions, as
    // SpanPlanes needs.
    for (Vector3& point : frustum.points)
        frustum.bounds.AddPoint(Matrix44::TransformPointProjective(point, point, camera));
}

void SpanPlanes(Frustum& frustum, const PlanePoints& table) {
    for (uint32 i = 0; i < frustum.planes.size(); ++i) {
        const auto& [a, b, c] = table[i];
        // Points on one line give an all-zero plane, which rejects nothing and keeps ClassifyBox
        // from answering kBoxInFront. A near distance of 0 does this in SetFromCamera, as the near
        // corners all fall on the eye.
        Plane::FromPoints(frustum.planes[i], frustum.points[a], frustum.points[b], frustum.points[c]);
    }
}

/// For each index into a box, the other end of the same axis.
constexpr uint32 kOpposite[] = {3, 4, 5, 0, 1, 2};

} // namespace

void Frustum::SetFromCamera(const Matrix44& camera, float aspect, float angleUp, float angleDown,
                            float farDistance, float nearDistance) {
    const double slopeUp = std::tan(angleUp * 0.5);
    const double slopeDown = std::tan(angleDown * 0.5);
    const auto faceAt = [&](float distance) {
        const auto above = static_cast<float>(distance * slopeUp);
        const auto below = static_cast<float>(distance * slopeDown);
        // With both angles at 90 degrees, an aspect of 2 and a distance of 10, the face reaches 10
        // up, 10 down and 20 to each side.
        return Face{(below + above) * 0.5f * aspect, -below, above, distance};
    };
    PlacePoints(*this, camera, faceAt(farDistance), faceAt(nearDistance));
    ComputePlanes();
    ComputeCornerIndices();
}

void Frustum::SetFromOrthographic(const Matrix44& camera, float width, float height, float nearDistance,
                                  float farDistance) {
    const auto faceAt = [&](float distance) {
        return Face{0.5f * width, -0.5f * height, 0.5f * height, distance};
    };
    PlacePoints(*this, camera, faceAt(farDistance), faceAt(nearDistance));
    ComputePlanesFromCorners();
    ComputeCornerIndices();
}

void Frustum::ComputePlanes() {
    SpanPlanes(*this, kThroughEye);
}

void Frustum::ComputePlanesFromCorners() {
    SpanPlanes(*this, kThroughCorners);
}

void Frustum::ComputeCornerIndices() {
    for (uint32 i = 0; i < planes.size(); ++i) {
        // Indices 0 to 2 are minima and 3 to 5 maxima. A normal of (-1, 0, 0.5) gives 0, 4 and 5.
        // Where the normal is 0, either end would do.
        for (uint32 axis = 0; axis < 3; ++axis)
            cornerIndices[i][axis] = planes[i].GetNormal()[axis] < 0 ? axis : kOpposite[axis];
    }
}

int Frustum::ClassifyBox(BoxFloats box) const {
    int result = kBoxInFront;
    for (uint32 i = 0; i < planes.size(); ++i) {
        const auto [x, y, z] = cornerIndices[i];
        if (planes[i].SignedDistance({box[x], box[y], box[z]}) < 0)
            return kBoxBehind;
        // The opposite corner is the one deepest behind the plane. The loop goes on after a
        // straddle, since a later plane may still reject the box.
        if (planes[i].SignedDistance({box[kOpposite[x]], box[kOpposite[y]], box[kOpposite[z]]}) <= 0)
            result = kBoxStraddles;
    }
    return result;
}

bool Frustum::IntersectsBox(BoxFloats box) const {
    for (uint32 i = 0; i < planes.size(); ++i) {
        const auto [x, y, z] = cornerIndices[i];
        if (planes[i].SignedDistance({box[x], box[y], box[z]}) < 0)
            return false;
    }
    return true;
}

bool Frustum::IntersectsSphere(const Vector4& centre, float radius) const {
    // Comparing with the radius needs unit normals, which Plane::FromPoints supplies. A sphere
    // that just touches a plane from behind is kept.
    return std::none_of(planes.begin(), planes.end(),
                        [&](const Plane& plane) { return plane.Dot4(centre) < -radius; });
}

bool Frustum::IntersectsSphereSquared(const Vector4& centre, float radiusSquared) const {
    return std::none_of(planes.begin(), planes.end(), [&](const Plane& plane) {
        const float distance = plane.Dot4(centre);
        // Squares the distance but keeps its sign, which saves a root. For a squared radius of 4,
        // a distance of -3 gives -9 and is rejected, while 3 gives 9 and passes.
        return distance * std::abs(distance) < -radiusSquared;
    });
}

} // namespace Zorv
