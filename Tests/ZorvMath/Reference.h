#pragma once

#include "Samples.h"
#include "ZorvMath/Transforms/Matrix44.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

// GLM in double precision is the judge. It works on column vectors, so our rows are its columns and our
// product A * B is its B * A.

namespace Zorv::Testing {

inline glm::dvec3 ToGlm(const Vector3& v) {
    return {v.x, v.y, v.z};
}

inline glm::dquat ToGlm(const Quaternion& q) {
    return {q.w, q.x, q.y, q.z};
}

inline glm::dmat4 ToGlm(const Matrix44& m) {
    return std::bit_cast<glm::mat4>(m);
}

inline Vector3 FromGlm(const glm::dvec3& v) {
    return std::bit_cast<Vector3>(glm::vec3(v));
}

inline Quaternion FromGlm(const glm::dquat& q) {
    return std::bit_cast<Quaternion>(glm::vec4(q.x, q.y, q.z, q.w));
}

inline Matrix44 FromGlm(const glm::dmat4& m) {
    return std::bit_cast<Matrix44>(glm::mat4(m));
}

/// The rotation about X (0), Y (1) or Z (2).
inline glm::dquat Turn(int axis, double angle) {
    return glm::angleAxis(angle, glm::dmat3(1)[axis]);
}

/// Scales, then rotates, then moves.
inline glm::dmat4 Placement(const Vector3& scale, const Quaternion& rotation, const Vector3& translation) {
    return glm::translate(glm::dmat4(1), ToGlm(translation)) * glm::mat4_cast(ToGlm(rotation)) *
           glm::scale(glm::dmat4(1), ToGlm(scale));
}

/// `w` is 1 for a point and 0 for a direction.
inline Vector3 Apply(const glm::dmat4& m, const Vector3& v, double w = 1) {
    return FromGlm(glm::dvec3(m * glm::dvec4(ToGlm(v), w)));
}

} // namespace Zorv::Testing
