// The cost of one shared open and close, against a plain open and close of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench/support/bench_drive.h"
#include "util/dos/shared_file.h"

namespace {

void OpenClose(benchmark::State& state, dos::Access access, dos::Sharing sharing,
               const char* path) {
  // \LOGS\123.LOG, its directory spelt in lower case on the host.
  BenchDrive site('C', {"logs"}, {"logs/123.LOG"});
  for (auto _ : state) {
    dos::SharedFile file = dos::OpenShared(path, access, sharing);
    file.Close();
  }
}

void BM_SharedReadDenyNone(benchmark::State& state) {
  OpenClose(state, dos::Access::Read, dos::Sharing::DenyNone, "C:\\logs\\123.LOG");
}
void BM_SharedReadWriteDenyWrite(benchmark::State& state) {
  OpenClose(state, dos::Access::ReadWrite, dos::Sharing::DenyWrite, "C:\\logs\\123.LOG");
}
// Upper-case names as the programs write them: the directory is found by a scan.
void BM_SharedReadWriteDenyWriteUpperCase(benchmark::State& state) {
  OpenClose(state, dos::Access::ReadWrite, dos::Sharing::DenyWrite, "C:\\LOGS\\123.LOG");
}

void BM_PlainOpenClose(benchmark::State& state) {
  BenchDrive site('C', {"logs"}, {"logs/123.LOG"});
  std::string path = site.base + "/logs/123.LOG";
  for (auto _ : state) close(open(path.c_str(), O_RDWR | O_CLOEXEC));
}

BENCHMARK(BM_SharedReadDenyNone);
BENCHMARK(BM_SharedReadWriteDenyWrite);
BENCHMARK(BM_SharedReadWriteDenyWriteUpperCase);
BENCHMARK(BM_PlainOpenClose);

}  // namespace
