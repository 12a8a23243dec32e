/*
 * Starts a private sshd and mounts one served directory through it twice. The constructor checks
 * what it needs, makes a work directory, starts the server and then mounts; a step that fails
 * leaves its reason in unavailable_, which a test must look at before it uses First() or Second().
 * The destructor copes with a set-up that stopped half-way, by way of the empty paths and the
 * server_ of -1.
 */
#include "tests/support/sshfs_mounts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool Executable(const char* path) {
  return access(path, X_OK) == 0;
}

int Shell(const std::string& command) {
  // Gives the raw status of std::system, good only for comparing with 0; the command's output is
  // dropped.
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// A port that nothing listens on now.
int FreePort() {
  // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
  // result is 0 when either call fails.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// The spaces around the path make it match a whole field, so /first is not found in a line for
// /first2.
bool Mounted(const std::string& at) {
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    if (line.find(" " + at + " ") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

SshfsMounts::SshfsMounts(const std::string& served) : served_(served) {
  // The first reason found is kept, and nothing has been created yet when the constructor returns
  // on it.
  if (geteuid() != 0) {
    unavailable_ = "the private sshd logs in as root, which needs root";
  } else if (!Executable("/usr/bin/sshfs") || !Executable("/usr/sbin/sshd") ||
             !Executable("/usr/bin/ssh-keygen")) {
    unavailable_ = "sshfs or openssh-server is not installed";
  } else if (access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable_ = "FUSE is not available here (no /dev/fuse)";
  }
  if (!unavailable_.empty()) return;
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/tarvelin-sshfs-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    unavailable_ = "no temporary directory";
    return;
  }
  work_ = pattern;
  // Set only once the work directory exists; while they are empty the destructor has no mounts to
  // undo.
  first_ = work_ + "/first";
  second_ = work_ + "/second";
  if (!StartServer()) return;
  if (!Mount(first_) || !Mount(second_)) {
    unavailable_ = "FUSE mounts are not allowed here (sshfs could not mount)";
  }
}

bool SshfsMounts::StartServer() {
  // The empty passphrase keeps ssh-keygen, and later the client, from asking for one.
  for (const char* key : {"host_key", "client_key"}) {
    if (Shell("ssh-keygen -q -t ed25519 -N '' -f " + work_ + "/" + key) != 0) {
      unavailable_ = "ssh-keygen failed";
      return false;
    }
  }
  // The client key made above is the one key that this sshd accepts for logging in.
  std::filesystem::copy_file(work_ + "/client_key.pub", work_ + "/authorized_keys");
  port_ = FreePort();
  // The stream is a temporary, closed at the end of the statement, so the configuration is fully
  // on disk before sshd reads it.
  std::ofstream(work_ + "/sshd_config")
      << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << work_
      << "/host_key\nAuthorizedKeysFile " << work_ << "/authorized_keys\nPidFile " << work_
      << "/sshd.pid\nPermitRootLogin prohibit-password\nPasswordAuthentication no\n"
         "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
         "Subsystem sftp internal-sftp\n";
  mkdir("/run/sshd", 0755);  // sshd's own privilege-separation directory
  std::string config = work_ + "/sshd_config";
  std::string log = work_ + "/sshd.log";
  server_ = fork();
  if (server_ == 0) {
    // -D keeps sshd in the foreground, so server_ stays the pid of the server itself, which the
    // destructor signals and waits for.
    execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", config.c_str(), "-E", log.c_str(),
          nullptr);
    _exit(127);
  }
  for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
    if (Accepts(port_)) return true;
    if (waitpid(server_, nullptr, WNOHANG) == server_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  unavailable_ = "the private sshd did not start (see " + log + ")";
  return false;
}

bool SshfsMounts::Mount(const std::string& at) {
  std::filesystem::create_directory(at);
  // Bounded: a mount that hangs is given up.
  std::string command = "timeout 20 sshfs -p " + std::to_string(port_) +
                        " -o IdentityFile=" + work_ +
                        "/client_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                        "BatchMode=yes,ConnectTimeout=10 root@127.0.0.1:" +
                        served_ + " " + at;
  // The mount table is asked as well, so success means that the directory really is a mount point.
  return Shell(command) == 0 && Mounted(at);
}

SshfsMounts::~SshfsMounts() {
  // The mounts go before the server that they depend on; -z detaches even one that is still in
  // use.
  for (const std::string& at : {first_, second_}) {
    if (!at.empty() && Mounted(at)) Shell("fusermount -u -z " + at);
  }
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  if (!work_.empty()) {
    std::error_code ignored;
    // Only what is no longer mounted: a mount left in place is never emptied through.
    for (const std::string& at : {first_, second_}) {
      if (Mounted(at)) return;
    }
    std::filesystem::remove_all(work_, ignored);
  }
}
