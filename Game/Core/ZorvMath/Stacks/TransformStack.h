#pragma once

#include "ZorvMath/Stacks/PooledStack.h"
#include "ZorvMath/Transforms/Transform.h"

namespace Zorv {

/// Each operation changes the top element.
class TransformStack final : public PooledStack<TransformStack, Transform> {
public:
    using PooledStack::PooledStack;

    /// `child` applies before the top.
    void ComposeChild(const Transform& child) { Transform::Compose(child, *Top(), *Top(), true); }
    /// `parent` applies after the top.
    void ComposeParent(const Transform& parent) { Transform::Compose(*Top(), parent, *Top(), true); }

    /// Below the lowest element lies the identity. Returns the top.
    Transform* CopyFromBelow() {
        Transform* top = Top();
        *top = GetTopIndex() == 0 ? Transform::Identity : top[-1];
        return top;
    }

    /// `q` applies after the top's rotation.
    void Rotate(const Quaternion& q) { Top()->rotation = q * Top()->rotation; }
    /// Adds `v` as Transform::InverseTransformVector maps it.
    void Translate(const Vector3& v) {
        Vector3 step;
        Top()->translation += Transform::InverseTransformVector(v, *Top(), step);
    }

    void Scale(const Vector3& v) { Top()->scale = Top()->scale * v; }
    void ScaleX(float s) { Top()->scale.x *= s; }
    void ScaleY(float s) { Top()->scale.y *= s; }
    void ScaleZ(float s) { Top()->scale.z *= s; }
};

} // namespace Zorv
