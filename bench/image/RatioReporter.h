// A console reporter that also prints, after the run, each benchmark's time next to the reference
// it names, so that the ratios come from one run on one machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // (benchmark, reference) pairs to compare, by benchmark name.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // CPU time of the one thread doing the work: steadier than wall time on a shared machine.
        // Every benchmark here reports in milliseconds. With repetitions the median is kept.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians_.count(run.run_name.str())) {
                ms_[run.run_name.str()] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ms_[run.run_name.str()] = run.GetAdjustedCPUTime();
                medians_.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n| operation (1280x720) | CPU ms | reference | CPU ms | ratio |\n|---|---|---|---|---|\n");
        for (const auto& [name, reference] : pairs_) {
            const auto a = ms_.find(name);
            const auto b = ms_.find(reference);
            if (a == ms_.end() || b == ms_.end()) {
                continue;
            }
            std::printf("| %s | %.3f | %s | %.3f | %.2f |\n", name.c_str(), a->second, reference.c_str(), b->second,
                        a->second / b->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> ms_;
    std::set<std::string> medians_;
};
