// Runs every benchmark with the console's usual table, then prints one summary line per
// goal, `name: value (goal)`, so that a reader sees at a glance which goals hold.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The goals: a benchmark run, one of its counters, and the bound it must keep.
struct Goal {
  const char* name;
  const char* run;
  const char* counter;
  const char* bound;
};

const Goal kGoals[] = {
    {"conversion_ratio_5MiB",
     "BM_WholeConversionVsCompress2/bytes:5242880/iterations:5/manual_time",
     "ratio_from_convert_median", "<= 1.05"},
    {"conversion_ratio_64MiB",
     "BM_WholeConversionVsCompress2/bytes:67108864/iterations:3/manual_time",
     "ratio_from_convert_median", "<= 1.03"},
    {"open_check_ratio_64MiB",
     "BM_WholeConversionVsCompress2/bytes:67108864/iterations:3/manual_time", "open_check_ratio",
     "<= 1.5"},
};

// The console's report, keeping every run's counters for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      for (const auto& [name, counter] : run.counters) {
        counters_[run.benchmark_name()][name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\n");
    for (const Goal& goal : kGoals) {
      const auto run = counters_.find(goal.run);
      const bool measured = run != counters_.end() && run->second.count(goal.counter) != 0;
      if (measured) {
        std::printf("%s: %.3f (%s)\n", goal.name, run->second.at(goal.counter), goal.bound);
      } else {
        std::printf("%s: not measured (%s)\n", goal.name, goal.bound);
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
