#pragma once
// Linux accounts made for a test that needs a second user (another account attacking a shared
// directory): made with useradd when the tests run as root, removed at the end of the scope.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

class TestUsers {
 public:
  TestUsers() = default;
  ~TestUsers();
  TestUsers(const TestUsers&) = delete;
  TestUsers& operator=(const TestUsers&) = delete;

  // Why accounts cannot be made here (not root, no useradd); empty when they can.
  static std::string Unavailable();
  // A fresh account with a group of its own, in the extra group when one is named.
  TestUser Add(const std::string& extraGroup = {});
  // A fresh group that Add can name.
  std::string AddGroup();

 private:
  std::vector<TestUser> users_;
  std::vector<std::string> groups_;
};

// In a forked child: becomes the user (its groups included) with the umask, then runs body.
// 120 when the user cannot be taken.
int AsUser(const TestUser& user, mode_t umask, const std::function<int()>& body);

// Whether the account may start the program: a checkout under a private directory (mktemp -d)
// is closed to every other account, whatever the program's own mode.
bool CanRun(const TestUser& user, const std::string& program);
// The program as the account can start it: the program itself, else its directory's files linked
// or copied into a fresh directory under dir, so that it still finds the programs beside it.
// Empty when the account can start neither; the test then skips.
std::string ReachableProgram(const TestUser& user, const std::string& program,
                             const std::string& dir);
