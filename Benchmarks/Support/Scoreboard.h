#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace Zorv::Bench {

/// A bound on the ratio of our figure to the yardstick's.
struct Target {
    enum class Kind { CostAtMost, CostBelow, SpeedAtLeast, Reference };

    /// Our cost divided by theirs.
    static Target CostAtMost(double ratio) { return {Kind::CostAtMost, ratio}; }
    static Target CostBelow(double ratio) { return {Kind::CostBelow, ratio}; }
    /// Their cost divided by ours.
    static Target SpeedAtLeast(double ratio) { return {Kind::SpeedAtLeast, ratio}; }
    /// No bound: the yardstick shows how far the cost could fall, as the least that the same work takes.
    static Target Reference() { return {Kind::Reference, 0}; }

    Kind kind;
    double ratio;
};

using Body = std::function<void(benchmark::State&)>;

/// One side of a comparison: a Google Benchmark body, whose cost is the real time of one iteration.
struct Contender {
    std::string name;
    Body body;
};

/// One side of a comparison that was measured by other means. Less is better.
struct Figure {
    std::string name;
    double value;
    std::string unit = "ns";
};

/// Prints one row for each comparison and remembers whether any missed its target.
class Scoreboard {
public:
    /// Runs the two in turns, so that a change in the machine's load meets both, and compares the medians.
    void Compare(const std::string& title, const Contender& ours, const Contender& yardstick, Target target);

    void Record(const std::string& title, const Figure& ours, const Figure& yardstick, Target target);
    /// For a figure that has a fixed limit in place of a yardstick.
    void RecordLimit(const std::string& title, const Figure& ours, double atMost);

    bool AllMet() const { return mAllMet; }

private:
    void PrintVerdict(bool met);

    bool mAllMet = true;
};

double Median(std::vector<double> samples);

/// Defined by each area. It runs in an empty temporary working directory.
void RunComparisons(Scoreboard& board);

} // namespace Zorv::Bench
