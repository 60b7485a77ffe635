#pragma once
// A console reporter that keeps each benchmark's real time for the ratios a benchmark prints after
// its table: the median of the repetitions when --benchmark_repetitions is given, else the run.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessary::bench {

class MedianTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                fromMedian_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !fromMedian_.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Real time per benchmark name, in the benchmark's unit.
    std::map<std::string, double> times;

private:
    std::set<std::string> fromMedian_;
};

}  // namespace tessary::bench
