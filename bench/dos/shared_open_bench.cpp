// The cost of one shared open and close, against a plain open and close of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "util/dos/dos_state.h"
#include "util/dos/shared_file.h"

namespace {

// A drive C with \LOGS\123.LOG, its directory spelt in lower case on the host.
struct TempSite {
  TempSite() {
    char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
    base = mkdtemp(pattern);
    mkdir((base + "/logs").c_str(), 0755);
    close(open((base + "/logs/123.LOG").c_str(), O_WRONLY | O_CREAT, 0644));
    setenv("TARVELIN_DRIVES", ("C=" + base).c_str(), 1);
    dos::ReloadState();
  }
  ~TempSite() { std::filesystem::remove_all(base); }
  std::string base;
};

void OpenClose(benchmark::State& state, dos::Access access, dos::Sharing sharing,
               const char* path) {
  TempSite site;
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
  TempSite site;
  std::string path = site.base + "/logs/123.LOG";
  for (auto _ : state) close(open(path.c_str(), O_RDWR | O_CLOEXEC));
}

BENCHMARK(BM_SharedReadDenyNone);
BENCHMARK(BM_SharedReadWriteDenyWrite);
BENCHMARK(BM_SharedReadWriteDenyWriteUpperCase);
BENCHMARK(BM_PlainOpenClose);

}  // namespace
