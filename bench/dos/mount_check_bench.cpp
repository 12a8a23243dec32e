// The mount check of one booking (its log and temporary directories): with this machine's own
// mount table, and with a table of 40 mounts of which one keeps its locks on the client, so that
// both directories have to be looked up.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_drive.h"
#include "util/dos/mount_check.h"

namespace {

void Check(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(dos::SharedLockRefusal({"c:\\logs\\", "c:\\temp\\"}));
  }
}

void BM_MountCheckThisMachine(benchmark::State& state) {
  BenchDrive site('C', {"logs", "temp"});
  Check(state);
}

void BM_MountCheckOneClientLockMount(benchmark::State& state) {
  BenchDrive site('C', {"logs", "temp"});
  std::string table;
  for (int i = 0; i < 39; ++i) {
    table += std::to_string(100 + i) + " 1 0:" + std::to_string(100 + i) + " / /mnt/m" +
             std::to_string(i) +
             " rw,relatime shared:1 - nfs4 srv:/e rw,vers=4.2,hard,local_lock=none\n";
  }
  table += "200 1 0:999 / /mnt/old rw - nfs srv:/old rw,vers=3,nolock,local_lock=all\n";
  // The table parsed in every round, as the check reads it for every booking.
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dos::SharedLockRefusal({"c:\\logs\\", "c:\\temp\\"}, {}, dos::ParseMountInfo(table)));
  }
}

}  // namespace

BENCHMARK(BM_MountCheckThisMachine);
BENCHMARK(BM_MountCheckOneClientLockMount);
