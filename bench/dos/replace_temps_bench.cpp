// What a whole-file replacement adds for the temporary files that killed replacements left: the
// look through the file's directory for names of its kind, in a job directory of the job file
// alone and in one that also holds 400 job directories, beside the whole replacement.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <string>

#include "bench/support/bench_drive.h"
#include "util/dos/replace_temps.h"
#include "util/dos/safe_replace.h"

namespace {

void BM_LeftoverLook(benchmark::State& state) {
  BenchDrive site('C', {"jobs"}, {"jobs/tarvelin.job", "jobs/tarvelin.bak"});
  for (int i = 0; i < state.range(0); ++i) {
    mkdir((site.base + "/jobs/" + std::to_string(1000 + i)).c_str(), 0755);
  }
  std::string jobFile = site.base + "/jobs/tarvelin.job";
  for (auto _ : state) dos::RemoveUnheldTemps(jobFile, "");
}

// The whole replacement of a job file of 400 records, for scale.
void BM_JobFileReplacement(benchmark::State& state) {
  BenchDrive site('C', {"jobs"}, {"jobs/tarvelin.job"});
  for (int i = 0; i < state.range(0); ++i) {
    mkdir((site.base + "/jobs/" + std::to_string(1000 + i)).c_str(), 0755);
  }
  std::string records(400 * 66, 'j');
  for (auto _ : state) dos::SafeReplace("C:\\jobs\\tarvelin.job", records);
}

}  // namespace

BENCHMARK(BM_LeftoverLook)->Arg(0)->Arg(400);
BENCHMARK(BM_JobFileReplacement)->Arg(0)->Arg(400);
