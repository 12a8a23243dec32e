/*
 * Checks how command lines become options and operands, and how failures end a program. Parsed
 * flattens a parse, or its usage error, into one string, so a table can hold words beside the
 * expected text. The last test passes throwing bodies to RunProgram and looks at the RunError its
 * handler receives.
 */
#include "shared/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/failure_message.h"
#include "shared/program_top.h"
#include "util/run_error.h"

namespace {

// A rule with a value description takes a value, and that description ends up in the message
// "needs a file". A character such as 'f' adds a short form.
constexpr OptionRule kRules[] = {
    {"config", "a file"}, {"force"}, {"format", "a name", 'f'}, kHelpOption};

std::string Parsed(const std::vector<std::string>& words) {
  try {
    CommandLine line = ParseCommandLine(words, kRules);
    std::string text;
    for (const GivenOption& given : line.options) {
      text += std::string(given.name) + "=" + given.value + " ";
    }
    for (const std::string& operand : line.operands) text += "[" + operand + "] ";
    return text;
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrUsage);
    return "! " + failure.detail;
  }
}

TEST(CommandLine, WholeNamesWithTheirValuesEitherWay) {
  struct Case {
    std::vector<std::string> words;
    const char* parsed;
  };
  // An option that needs a value takes the next word even if it looks like an option, so --config
  // --force sets config to "--force". After "--" every word is an operand, and a lone "-" is one
  // too. Prefixes such as --conf are refused, not completed.
  const Case cases[] = {
      {{"--config=a.cfg", "x", "--force"}, "config=a.cfg force= [x] "},
      {{"x", "--config", "a.cfg"}, "config=a.cfg [x] "},
      {{"--config="}, "config= "},
      {{"-f", "csv", "-fhtml", "--format=x"}, "format=csv format=html format=x "},
      {{"--", "--force", "-"}, "[--force] [-] "},
      {{"--config", "--force"}, "config=--force "},
      {{"--conf", "a.cfg"}, "! unknown option '--conf'"},
      {{"--fo"}, "! unknown option '--fo'"},
      {{"--forc"}, "! unknown option '--forc'"},
      {{"--quiet=1"}, "! unknown option '--quiet'"},
      {{"-q"}, "! unknown option '-q'"},
      {{"--force=yes"}, "! --force takes no value"},
      {{"--config"}, "! --config needs a file"},
      {{"-f"}, "! -f needs a name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(c.words), c.parsed) << ::testing::PrintToString(c.words);
  }
  // Each parse starts afresh.
  EXPECT_EQ(Parsed({"--help"}), "help= ");
  EXPECT_EQ(Parsed({"--help"}), "help= ");
  EXPECT_EQ(Parsed({"-h"}), "help= ");
}

TEST(CommandLine, OperandsWhereNoneAreTaken) {
  EXPECT_NO_THROW(RefuseOperands(ParseCommandLine({"--force"}, kRules)));
  try {
    // Two operands are given, but the message names just the first.
    RefuseOperands(ParseCommandLine({"--force", "x", "y"}, kRules));
    ADD_FAILURE() << "taken";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrUsage);
    EXPECT_EQ(failure.detail, "unexpected operand 'x'");
  }
}

// A RunError reaches the handler with its code and detail kept, bad_alloc becomes out of memory,
// and other exceptions, even a thrown int, become an internal error whose own text is not shown.
TEST(ProgramTop, EveryFailureBecomesOneRunError) {
  struct Case {
    std::function<int()> body;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {[]() -> int { throw RunError(kErrDiskFull); }, kErrDiskFull, "disk full"},
      {[]() -> int { throw RunError(kErrUsage, "--x needs a file"); }, kErrUsage,
       "--x needs a file"},
      {[]() -> int { throw std::bad_alloc(); }, kErrOutOfMemory, "out of memory"},
      {[]() -> int { throw std::logic_error("no such state"); }, kErrInternal, "internal error"},
      {[]() -> int { throw 3; }, kErrInternal, "internal error"},
  };
  for (const Case& c : cases) {
    int code = 0;
    std::string text;
    // The handler's 9 must come back as the status, which shows that RunProgram returns what the
    // handler returns.
    int status = RunProgram(c.body, [&](const RunError& failure) {
      code = failure.code;
      text = FailureMessage(failure);
      return 9;
    });
    EXPECT_EQ(status, 9);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(text, c.text);
  }
  // A body that ends normally supplies the status itself, so 4 comes back and not the handler's 9.
  EXPECT_EQ(RunProgram([] { return 4; }, [](const RunError&) { return 9; }), 4);
}

}  // namespace
