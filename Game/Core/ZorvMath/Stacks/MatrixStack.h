/*
 * Forwards each call to the top matrix of a pooled stack, so that a hierarchy walk can change the
 * current transform in place. On an empty stack Top first puts the identity there.
 */
#pragma once

#include "ZorvMath/Stacks/PooledStack.h"
#include "ZorvMath/Transforms/Matrix44.h"

namespace Zorv {

/// Each operation is that of Matrix44, on the top element.
class MatrixStack final : public PooledStack<MatrixStack, Matrix44> {
public:
    using PooledStack::PooledStack;

    void RotateX(float angle) { Top()->RotateX(angle); }
    void RotateY(float angle) { Top()->RotateY(angle); }
    void RotateZ(float angle) { Top()->RotateZ(angle); }
    void Rotate(const Quaternion& q) { Top()->RotateByQuaternion(q); }
    // Unlike Rotate, this applies its argument before the top's basis.
    void Multiply3x3(const Matrix44& m) { Top()->Multiply3x3(m); }
    void TranslateLocal(const Vector3& v) { Top()->TranslateLocal(v); }
    void ScaleRow0(float s) { Top()->ScaleRow0(s); }
    void ScaleRow1(float s) { Top()->ScaleRow1(s); }
    void ScaleRow2(float s) { Top()->ScaleRow2(s); }
};

} // namespace Zorv
