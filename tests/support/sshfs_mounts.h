#pragma once
// One host directory mounted twice through sshfs from a private sshd on 127.0.0.1, as two
// workstations mount one server directory: each mount keeps its file locks to itself. The sshd
// has its own port, host key and configuration; everything is undone at the end of the scope.
#include <sys/types.h>

#include <string>

class SshfsMounts {
 public:
  // Serves served and mounts it at two fresh directories; Unavailable() says why when it cannot.
  explicit SshfsMounts(const std::string& served);
  ~SshfsMounts();
  SshfsMounts(const SshfsMounts&) = delete;
  SshfsMounts& operator=(const SshfsMounts&) = delete;

  const std::string& Unavailable() const { return unavailable_; }
  const std::string& First() const { return first_; }
  const std::string& Second() const { return second_; }

 private:
  bool StartServer();
  bool Mount(const std::string& at);

  std::string work_;  // keys, configuration and mount points
  std::string served_;
  std::string first_, second_;
  int port_ = 0;
  pid_t server_ = -1;
  std::string unavailable_;
};
