/*
 * Measures pairs of benchmarks, prints a row for each pair and turns the verdicts into the exit
 * status. Compare takes one time per side and round through MeasureOnce, reduces each side to its
 * Median and hands both to Record. PrintVerdict gathers the outcomes in mAllMet, which main reads
 * once RunComparisons has returned: 0 if no bound was missed, 1 if one was, 2 if an exception got
 * out.
 */
#include "Support/Scoreboard.h"

#include "Support/ScratchDirectory.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace Zorv::Bench {
namespace {

constexpr int kRounds = 9;
constexpr double kSecondsPerRound = 0.1;

class TimeCollector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        // A body that failed has no usable time, so the exception ends the whole run.
        if (runs.front().error_occurred)
            throw std::runtime_error(runs.front().benchmark_name() + ": " + runs.front().error_message);
        nanoseconds = runs.front().GetAdjustedRealTime();
    }

    double nanoseconds = 0;
};

double MeasureOnce(const Contender& contender) {
    // The library keeps one global list. Without this, earlier contenders would run again in each
    // round.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark(contender.name.c_str(), contender.body)
        ->UseRealTime()
        ->MinTime(kSecondsPerRound);
    TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector, "all");
    return collector.nanoseconds;
}

void PrintFigure(Figure figure) {
    // Each pass moves up by at most one unit: 25,000,000 ns becomes 25,000 us and then 25 ms,
    // while 9,999 ns stays as it is.
    for (const char* larger : {"us", "ms"}) {
        if (figure.value >= 10'000 && (figure.unit == "ns" || figure.unit == "us"))
            figure = {figure.name, figure.value / 1000, larger};
    }
    std::printf(" | %s %.2f %s", figure.name.c_str(), figure.value, figure.unit.c_str());
}

} // namespace

double Median(std::vector<double> samples) {
    // Nine samples give index 4, the true middle. An even count gives the upper of the two middle
    // samples. There must be at least one sample.
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

void Scoreboard::Compare(const std::string& title, const Contender& ours, const Contender& yardstick,
                         Target target) {
    std::vector<double> ourTimes;
    std::vector<double> theirTimes;
    for (int round = 0; round < kRounds; ++round) {
        ourTimes.push_back(MeasureOnce(ours));
        theirTimes.push_back(MeasureOnce(yardstick));
    }
    Record(title, {ours.name, Median(ourTimes)}, {yardstick.name, Median(theirTimes)}, target);
}

void Scoreboard::Record(const std::string& title, const Figure& ours, const Figure& yardstick,
                        Target target) {
    std::printf("%-44s", title.c_str());
    PrintFigure(ours);
    PrintFigure(yardstick);
    if (target.kind == Target::Kind::Reference) {
        std::printf(" | cost %.2fx, for reference\n", ours.value / yardstick.value);
        std::fflush(stdout);
    } else if (target.kind == Target::Kind::SpeedAtLeast) {
        const double speed = yardstick.value / ours.value;
        std::printf(" | speed %.2fx, target >= %.2fx", speed, target.ratio);
        PrintVerdict(speed >= target.ratio);
    } else {
        const double cost = ours.value / yardstick.value;
        // The unrounded ratio is judged: a cost of 1.004 prints as 1.00x and still misses
        // CostAtMost(1). An exact 1 meets that target but misses CostBelow(1).
        const bool strict = target.kind == Target::Kind::CostBelow;
        std::printf(" | cost %.2fx, target %s %.2fx", cost, strict ? "<" : "<=", target.ratio);
        PrintVerdict(strict ? cost < target.ratio : cost <= target.ratio);
    }
}

void Scoreboard::RecordLimit(const std::string& title, const Figure& ours, double atMost) {
    std::printf("%-44s | %s %.3g %s | target <= %.3g", title.c_str(), ours.name.c_str(), ours.value,
                ours.unit.c_str(), atMost);
    PrintVerdict(ours.value <= atMost);
}

void Scoreboard::PrintVerdict(bool met) {
    std::puts(met ? " | met" : " | MISSED");
    std::fflush(stdout);
    // One miss stays on record, whatever is met later.
    mAllMet = mAllMet && met;
}

} // namespace Zorv::Bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        const Zorv::Testing::ScratchDirectory scratch;
        Zorv::Bench::Scoreboard board;
        Zorv::Bench::RunComparisons(board);
        return board.AllMet() ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    }
}
