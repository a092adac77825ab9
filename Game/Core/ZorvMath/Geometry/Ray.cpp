/*
 * Intersects rays with triangles and with a dome, which is an ellipsoid whose lower half does not
 * count by itself. One triangle overload does the geometry and reports the weights of the hit; the
 * other two call it and either drop the weights or blend vertex data with them. The dome test
 * stands apart and narrows a parameter that the caller passes in.
 */
#include "ZorvMath/Geometry/Ray.h"

namespace Zorv {

bool IntersectRayTriangle(const Ray& ray, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                          Vector3* point, float* tSquared, Vector3* unitNormal, float& u, float& v) {
    constexpr float kLeastDeterminant = 1e-6f;
    const Vector3 edge1 = v1 - v0;
    const Vector3 edge2 = v2 - v0;
    const Vector3 p = Cross(ray.direction, edge2);
    const float determinant = Dot(edge1, p);
    // The determinant is positive only when the ray runs against Cross(edge1, edge2), so this
    // drops triangles seen from the back as well as parallel ones. It grows with the edges and the
    // direction, and so does the effect of the threshold.
    if (determinant < kLeastDeterminant)
        return false;

    // The weights stay scaled by the determinant, so that a miss costs no division.
    const Vector3 offset = ray.origin - v0;
    // For the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) and a ray from (0.25, 0.25, 1) along -Z,
    // the determinant is 1, both weights are 0.25 and t is 1.
    const float scaledU = Dot(offset, p);
    if (scaledU < 0 || scaledU > determinant)
        return false;
    const Vector3 q = Cross(offset, edge1);
    const float scaledV = Dot(ray.direction, q);
    if (scaledV < 0 || scaledU + scaledV > determinant)
        return false;

    const float inverse = 1 / determinant;
    const float t = Dot(edge2, q) * inverse;
    if (t > ray.length)
        return false;

    // `u` belongs to v1 and `v` to v2, which leaves 1 - u - v for v0. Neither is written on a
    // miss.
    u = scaledU * inverse;
    v = scaledV * inverse;
    if (tSquared)
        *tSquared = t * t;
    if (point)
        *point = ray.GetPoint(t);
    if (unitNormal) {
        const Vector3 normal = Cross(edge1, edge2);
        const float length = normal.Length();
        *unitNormal = length == 0 ? normal : normal / length;
    }
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                          Vector3* point, float* tSquared, Vector3* unitNormal) {
    float u, v;
    return IntersectRayTriangle(ray, v0, v1, v2, point, tSquared, unitNormal, u, v);
}

bool IntersectRayTriangle(const Ray& ray, const float* v0, const float* v1, const float* v2, Vector3* point,
                          float* tSquared, Vector3* unitNormal, Vector2* attribute) {
    const auto positionOf = [](const float* vertex) { return Vector3{vertex[0], vertex[1], vertex[2]}; };
    // Floats 6 and 7 are read, so each vertex must have at least eight.
    const auto attributeOf = [](const float* vertex) { return Vector2{vertex[6], vertex[7]}; };
    float u, v;
    if (!IntersectRayTriangle(ray, positionOf(v0), positionOf(v1), positionOf(v2), point, tSquared,
                              unitNormal, u, v))
        return false;
    if (attribute)
        *attribute = (1 - u - v) * attributeOf(v0) + u * attributeOf(v1) + v * attributeOf(v2);
    return true;
}

bool IntersectRayDome(const Vector3& origin, const Vector3& direction, const Vector3& centre, float radius,
                      float height, float& t) {
    // Under this product the ellipsoid is the unit sphere.
    const float across = 1 / (radius * radius);
    const float upward = 1 / (height * height);
    const auto product = [&](const Vector3& p, const Vector3& q) {
        return across * (p.x * q.x + p.z * q.z) + upward * p.y * q.y;
    };
    const Vector3 offset = origin - centre;
    const float a = product(direction, direction);
    const float b = product(offset, direction);
    // Solves a t² + 2 b t + c = 0, where halving the middle term removes the usual factors of 2
    // and 4. With radius 2, height 1 and a ray from 4 to the left of the centre along +X, a is
    // 0.25, b is -1 and the discriminant 0.25, so the roots are 2 and 6.
    const float discriminant = b * b - a * (product(offset, offset) - 1);
    if (discriminant < 0)
        return false;

    float first = -b / a;
    float last = first;
    if (discriminant > 0) {
        const float root = Root(discriminant);
        first = (-b - root) * (1 / a);
        last = (root - b) * (1 / a);
        if (last < 0)
            return false;
        // The origin is inside, so the way out is the hit.
        if (first < 0)
            first = last;
    }

    const auto isBelow = [&](float parameter) { return centre.y > origin.y + direction.y * parameter; };
    // `t` must hold a limit on entry, such as the nearest hit so far. A ray that enters below the
    // centre but leaves at or above it still counts, with its entry as the hit.
    const bool nearer = t > first && !(isBelow(first) && isBelow(last));
    if (nearer)
        t = first;
    return nearer;
}

} // namespace Zorv
