/*
 * Makes throwaway Linux accounts with the system's own account tools and runs code as them in
 * forked children, so the test process keeps its own identity. Add makes a group, then an account
 * in it, and both go on the lists that the destructor works through. CanRun asks its question
 * through AsUser, and ReachableProgram asks CanRun before and after it fills a directory with
 * links or copies.
 */
#include "tests/support/test_users.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_site.h"

namespace {

bool HasProgram(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Gives the raw status of system(), not an exit code: good only for a comparison with 0.
int Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// useradd and groupadd fail while another test holds the account files' lock: tried again for
// up to ten seconds.
int RunLocked(const std::string& command) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = Run(command);
    if (status == 0 || std::chrono::steady_clock::now() >= deadline) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The process id tells test processes apart, the counter the names within one: process 1234567
// gets tvu34567x1 for its first account, then tvg34567x2 for that account's group.
std::string FreshName(const char* prefix) {
  static int counter = 0;
  return std::string(prefix) + std::to_string(getpid() % 100000) + "x" + std::to_string(++counter);
}

}  // namespace

std::string TestUsers::Unavailable() {
  if (geteuid() != 0) return "needs root to make a second Linux account";
  if (!HasProgram("useradd") || !HasProgram("groupadd")) return "useradd is not installed";
  return "";
}

TestUsers::~TestUsers() {
  // Accounts go first, because groupdel refuses a group that is still some account's primary
  // group.
  for (const TestUser& user : users_) RunLocked("userdel " + user.name);
  for (const std::string& group : groups_) RunLocked("groupdel " + group);
}

std::string TestUsers::AddGroup() {
  std::string name = FreshName("tvg");
  if (RunLocked("groupadd " + name) != 0) throw std::runtime_error("groupadd failed");
  groups_.push_back(name);
  return name;
}

TestUser TestUsers::Add(const std::string& extraGroup) {
  std::string name = FreshName("tvu");
  std::string command = "useradd -M -N -g " + AddGroup() + " -s /bin/false";
  if (!extraGroup.empty()) command += " -G " + extraGroup;
  if (RunLocked(command + " " + name) != 0) throw std::runtime_error("useradd failed");
  passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) throw std::runtime_error("no account " + name);
  // getpwnam's entry lies in static storage that a later lookup may overwrite, so the ids are
  // copied out at once.
  users_.push_back({name, entry->pw_uid, entry->pw_gid});
  return users_.back();
}

int AsUser(const TestUser& user, mode_t mask, const std::function<int()>& body) {
  return InChild([&] {
    // The order matters: after setuid the child no longer has the privilege to change its groups.
    if (initgroups(user.name.c_str(), user.gid) != 0 || setgid(user.gid) != 0 ||
        setuid(user.uid) != 0) {
      return 120;
    }
    umask(mask);
    return body();
  });
}

bool CanRun(const TestUser& user, const std::string& program) {
  return AsUser(user, 022, [&] { return access(program.c_str(), X_OK) == 0 ? 0 : 1; }) == 0;
}

std::string ReachableProgram(const TestUser& user, const std::string& program,
                             const std::string& dir) {
  namespace fs = std::filesystem;
  if (CanRun(user, program)) return program;
  fs::path from = fs::path(program).parent_path();
  fs::path to = fs::path(dir) / ("programs-" + user.name);
  fs::create_directories(to);
  // Set explicitly, since the umask may have taken bits from the new directory.
  fs::permissions(to, fs::perms(0755));
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    fs::path copy = to / entry.path().filename();
    // An earlier call for the same account made it already.
    if (fs::exists(copy)) continue;
    // A hard link cannot cross file systems; then the file is copied.
    if (link(entry.path().c_str(), copy.c_str()) != 0) {
      fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
    }
  }
  std::string copy = (to / fs::path(program).filename()).string();
  return CanRun(user, copy) ? copy : "";
}
