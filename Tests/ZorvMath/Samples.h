#pragma once

#include "ZorvMath/Transforms/Quaternion.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace Zorv::Testing {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// How many random cases a test tries, unless they are costly.
inline constexpr int kRounds = 2000;

/// Random inputs that are the same in every run, and with every compiler.
class Samples {
public:
    int Integer(int least, int greatest) {
        return least + static_cast<int>(mEngine() % (greatest - least + 1));
    }
    float Between(float a, float b) { return std::lerp(a, b, static_cast<float>(mEngine()) * 0x1p-32f); }
    Vector3 Point(float a = -2, float b = 2) { return {Between(a, b), Between(a, b), Between(a, b)}; }
    Vector3 Direction() { return OfUnitLength<Vector3>(); }
    Quaternion Rotation() { return OfUnitLength<Quaternion>(); }

    /// Any record of floats, with each of them in [-1, 1].
    template <typename Record>
    Record Any() {
        std::array<float, sizeof(Record) / sizeof(float)> floats;
        for (float& value : floats)
            value = Between(-1, 1);
        return std::bit_cast<Record>(floats);
    }

private:
    template <typename Record>
    Record OfUnitLength() {
        for (;;) {
            const auto value = Any<Record>();
            if (value.LengthSquared() > 0.01f)
                return value / std::sqrt(value.LengthSquared());
        }
    }

    std::mt19937 mEngine{7};
};

/// Compares two records float by float. A NaN matches nothing.
template <typename Record>
testing::AssertionResult Near(const Record& actual, const std::type_identity_t<Record>& expected,
                              float eps = 1e-5f) {
    using Floats = std::array<float, sizeof(Record) / sizeof(float)>;
    const auto a = std::bit_cast<Floats>(actual);
    const auto b = std::bit_cast<Floats>(expected);
    if (std::ranges::equal(a, b, [eps](float x, float y) { return x == y || std::abs(x - y) <= eps; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << testing::PrintToString(a) << " is not within " << eps << " of " << testing::PrintToString(b);
}

template <typename Record>
testing::AssertionResult Same(const Record& actual, const std::type_identity_t<Record>& expected) {
    return Near(actual, expected, 0);
}

/// A quaternion and its negative are the same rotation.
inline testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                             float eps = 1e-5f) {
    return Near(actual, Dot(actual, expected) < 0 ? expected * -1 : expected, eps);
}

} // namespace Zorv::Testing
