/*
 * Builds a sine table at compile time and looks up angles in it, cut to tenths of a degree towards
 * zero.
 */
#include "ZorvMath/Scalar/SinTable.h"

#include <cmath>
#include <numbers>

namespace Zorv {
namespace {

constexpr int kTurn = SinTable.size();
constexpr int kHalfTurn = kTurn / 2;

/// `std::sin` cannot run at compile time. Twelve terms exhaust a double up to a quarter turn.
constexpr double TaylorSine(double x) {
    double sum = 0;
    double term = x;
    for (int power = 1; power < 25; power += 2) {
        sum += term;
        term *= -x * x / ((power + 1) * (power + 2));
    }
    return sum;
}

constexpr std::array<float, kTurn> MakeSinTable() {
    std::array<float, kTurn> table{};
    // One quarter turn fills the other three by symmetry. Starting at 1 leaves the sines of 0 and
    // of a half turn exactly 0 and keeps `kTurn - k` inside the table.
    for (int k = 1; k <= kHalfTurn / 2; ++k) {
        const auto sine = static_cast<float>(TaylorSine(k * std::numbers::pi / kHalfTurn));
        table[k] = table[kHalfTurn - k] = sine;
        table[kHalfTurn + k] = table[kTurn - k] = -sine;
    }
    return table;
}

} // namespace

constinit const std::array<float, kTurn> SinTable = MakeSinTable();

float SinDeg(float degrees) {
    float tenths = degrees * 10;
    // Such values do not fit an int. Infinity becomes NaN in `fmod` and returns below.
    if (std::abs(tenths) >= 0x1p31f)
        tenths = std::fmod(tenths, static_cast<float>(kTurn));
    if (std::isnan(tenths))
        return tenths;
    const int index = static_cast<int>(tenths) % kTurn;
    return SinTable[index < 0 ? index + kTurn : index];
}

} // namespace Zorv
