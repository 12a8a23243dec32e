// The user name of a run with security off, from NETUSER.
#include <gtest/gtest.h>

#include <string>

#include "launcher/run_launcher.h"

namespace {

TEST(NetworkUserTest, NameCaseBlankPaddedOrCutTo20) {
  struct Case {
    const char* netuser;
    std::string user;
  };
  // Unset and empty both give UNKNOWN; capital III stays, but lower-case ii becomes Ii. The
  // 27-character name is cut nine letters into its second word.
  for (const Case& c : {Case{nullptr, "UNKNOWN             "},
                        {"", "UNKNOWN             "},
                        {"JOHN Q SMITH III", "John Q Smith III    "},
                        {"ford ii", "Ford Ii             "},
                        {"ABCDEFGHIJ KLMNOPQRSTUVWXYZ", "Abcdefghij Klmnopqrs"}}) {
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(NetworkUser(c.netuser), c.user) << (c.netuser ? c.netuser : "(unset)");
  }
}

}  // namespace
