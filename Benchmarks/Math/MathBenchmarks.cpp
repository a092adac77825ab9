/*
 * Compares matrix, vector and quaternion arithmetic with GLM on equal input. Compare takes one
 * operation for each library, and OverArrays turns it into a body that fills a Workload of that
 * library's types and then applies the operation to every index. The two operations of a pair must
 * describe the same calculation, so their operand order differs where the libraries' conventions
 * do.
 */
#include "Support/Scoreboard.h"
#include "ZorvMath/Transforms/Matrix44.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>

namespace Zorv::Bench {
namespace {

/// Small enough for the first-level cache, so that the arithmetic is measured and not the memory.
constexpr std::size_t kCount = 128;

/// Both libraries get the same bytes. The rows of our matrix are the columns of theirs, so the two describe
/// the same transform.
template <typename Matrix, typename Vector, typename Rotation>
struct Workload {
    Workload() {
        // The same seed and the same order of fills give both instantiations the same numbers.
        std::mt19937 engine(7);
        const auto fill = [&]<typename T>(T(&values)[kCount]) {
            for (T& value : values) {
                // Treats a value as plain floats, 16 for a matrix and 4 for a vector or rotation;
                // bit_cast compiles only if the sizes agree.
                std::array<float, sizeof(T) / sizeof(float)> floats;
                for (float& element : floats)
                    element = std::uniform_real_distribution<float>(-1, 1)(engine);
                value = std::bit_cast<T>(floats);
            }
        };
        fill(a);
        fill(b);
        fill(v);
        fill(p);
        fill(q);
        for (std::size_t i = 0; i < kCount; ++i) {
            // Slerp expects unit quaternions. Either library's value is measured as a Vector4, so
            // one length function serves both.
            p[i] = p[i] / std::bit_cast<Vector4>(p[i]).Length();
            q[i] = q[i] / std::bit_cast<Vector4>(q[i]).Length();
            t[i] = std::uniform_real_distribution<float>(0.01f, 0.99f)(engine);
        }
    }

    // A matrix takes 64 bytes and an array of 128 takes 8 KiB, so a pass of products touches 24
    // KiB.
    alignas(64) Matrix a[kCount], b[kCount], matrices[kCount];
    Vector v[kCount], vectors[kCount];
    Rotation p[kCount], q[kCount], rotations[kCount];
    float t[kCount];
};

using Ours = Workload<Matrix44, Vector4, Quaternion>;
using Theirs = Workload<glm::mat4, glm::vec4, glm::quat>;

/// One iteration is one pass over the arrays.
template <typename Data, typename Operation>
Contender OverArrays(const char* name, Operation operation) {
    return {name, [=](benchmark::State& state) {
                Data data;
                benchmark::DoNotOptimize(&data);
                for (auto _ : state) {
                    for (std::size_t i = 0; i < kCount; ++i)
                        operation(data, i);
                    // Together with the escaped address above, this forces the results into memory
                    // on each pass, so the compiler cannot drop the work.
                    benchmark::ClobberMemory();
                }
            }};
}

void Compare(Scoreboard& board, const std::string& title, double speed, auto ours, auto theirs) {
    board.Compare(std::to_string(kCount) + " " + title, OverArrays<Ours>("Zorv", ours),
                  OverArrays<Theirs>("GLM", theirs), Target::SpeedAtLeast(speed));
}

} // namespace

void RunComparisons(Scoreboard& board) {
    // Transposing a product reverses its factors, so our a * b is their b * a. The inverses below
    // need no swap, as the inverse of a transpose is the transpose of the inverse.
    Compare(
        board, "matrix products", 1, [](Ours& w, std::size_t i) { w.matrices[i] = w.a[i] * w.b[i]; },
        [](Theirs& w, std::size_t i) { w.matrices[i] = w.b[i] * w.a[i]; });
    Compare(
        board, "matrix inverses", 1, [](Ours& w, std::size_t i) { w.matrices[i] = w.a[i].GetInverse(); },
        [](Theirs& w, std::size_t i) { w.matrices[i] = glm::inverse(w.a[i]); });
    Compare(
        board, "vectors through one matrix", 1,
        [](Ours& w, std::size_t i) { Matrix44::TransformVector4(w.vectors[i], w.a[0], w.v[i]); },
        [](Theirs& w, std::size_t i) { w.vectors[i] = w.a[0] * w.v[i]; });
    Compare(
        board, "vectors, each through its own matrix", 1,
        [](Ours& w, std::size_t i) { Matrix44::TransformVector4(w.vectors[i], w.a[i], w.v[i]); },
        [](Theirs& w, std::size_t i) { w.vectors[i] = w.a[i] * w.v[i]; });
    Compare(
        board, "spherical interpolations", 1.5,
        [](Ours& w, std::size_t i) { Quaternion::Slerp(w.rotations[i], w.p[i], w.q[i], w.t[i]); },
        [](Theirs& w, std::size_t i) { w.rotations[i] = glm::slerp(w.p[i], w.q[i], w.t[i]); });
}

} // namespace Zorv::Bench
