// The mount check of one booking (its log and temporary directories): with this machine's own
// mount table, and with a table of 40 mounts of which one keeps its locks on the client, so that
// both directories have to be looked up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/dos/dos_state.h"
#include "util/dos/mount_check.h"

namespace {

struct TempSite {
  TempSite() {
    char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
    base = mkdtemp(pattern);
    mkdir((base + "/logs").c_str(), 0755);
    mkdir((base + "/temp").c_str(), 0755);
    setenv("TARVELIN_DRIVES", ("C=" + base).c_str(), 1);
    dos::ReloadState();
  }
  ~TempSite() {
    unsetenv("TARVELIN_MOUNTINFO");
    std::filesystem::remove_all(base);
  }
  std::string base;
};

void Check(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(dos::ClientLockRefusal({"c:\\logs\\", "c:\\temp\\"}));
  }
}

void BM_MountCheckThisMachine(benchmark::State& state) {
  TempSite site;
  Check(state);
}

void BM_MountCheckOneClientLockMount(benchmark::State& state) {
  TempSite site;
  std::ofstream table(site.base + "/mountinfo");
  for (int i = 0; i < 39; ++i) {
    table << 100 + i << " 1 0:" << 100 + i << " / /mnt/m" << i
          << " rw,relatime shared:1 - nfs4 srv:/e rw,vers=4.2,hard,local_lock=none\n";
  }
  table << "200 1 0:999 / /mnt/old rw - nfs srv:/old rw,vers=3,nolock,local_lock=all\n";
  table.close();
  setenv("TARVELIN_MOUNTINFO", (site.base + "/mountinfo").c_str(), 1);
  Check(state);
}

}  // namespace

BENCHMARK(BM_MountCheckThisMachine);
BENCHMARK(BM_MountCheckOneClientLockMount);
