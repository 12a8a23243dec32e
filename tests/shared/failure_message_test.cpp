/*
 * Pins the exact wording of failure messages, since each test compares whole strings. It covers
 * the text for a code, the path added to some failures, the separate cause line, and the cutting
 * of a line to a width.
 */
#include "shared/failure_message.h"

#include <gtest/gtest.h>

#include "util/run_error.h"

TEST(FailureMessage, TableAndOtherCodes) {
  struct Case {
    int code;
    const char* message;
  };
  // Codes without a text of their own show the number with a place for the sign: 5 gives "Error
  // 5" with two spaces, and -3 gives "Error -3".
  const Case cases[] = {
      {7, "out of memory"},   {14, "out of string space"},
      {24, "device timeout"}, {25, "device fault"},
      {51, "internal error"}, {52, "bad file name or number"},
      {53, "file not found"}, {57, "device I/O error"},
      {61, "disk full"},      {64, "bad file name"},
      {71, "disk not ready"}, {75, "path/file access error"},
      {76, "path not found"}, {70, "Error  70"},
      {62, "Error  62"},      {5, "Error  5"},
      {0, "Error  0"},        {-3, "Error -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureMessage(c.code), c.message) << c.code;
}

// The path is added just for a file or path that was not found. A detail given with the error
// replaces the table's text, as the last case shows.
TEST(FailureMessage, NamesTheDosPathOfWhatWasNotFound) {
  EXPECT_EQ(FailureMessage(PathError(kErrFileNotFound, "T:\\TARVELIN.TMP")),
            "file not found: T:\\TARVELIN.TMP");
  EXPECT_EQ(FailureMessage(PathError(kErrPathNotFound, "T:\\")), "path not found: T:\\");
  // Other failures keep their text alone; a failure without a path is the table's text.
  EXPECT_EQ(FailureMessage(PathError(kErrPathFileAccess, "F:\\LOGS\\1.LOG")),
            "path/file access error");
  EXPECT_EQ(FailureMessage(RunError(kErrFileNotFound)), "file not found");
  EXPECT_EQ(FailureMessage(RunError(kErrPathFileAccess, "T:\\X refused: mode 0666")),
            "T:\\X refused: mode 0666");
}

// The DOS path leads and the host path follows in parentheses; with one of them missing the other
// stands alone, and with neither the cause is the whole line.
TEST(FailureMessage, TheCauseLineNamesWhatIsKnownOfThePlace) {
  struct Case {
    const char* dosPath;
    const char* hostPath;
    const char* cause;
    const char* line;
  };
  const Case cases[] = {
      {"F:\\LOGS\\1.LOG", "/srv/f/logs/1.LOG", "read-only file system",
       "F:\\LOGS\\1.LOG (/srv/f/logs/1.LOG): read-only file system"},
      {"F:\\X", "", "not mapped: F: is not in TARVELIN_DRIVES (C=/srv/c)",
       "F:\\X: not mapped: F: is not in TARVELIN_DRIVES (C=/srv/c)"},
      {"", "/srv/f/logs/1.LOG", "file too large", "/srv/f/logs/1.LOG: file too large"},
      {"", "", "file too large", "file too large"},
      {"F:\\X", "/srv/f/x", "", ""},  // no cause, no line
  };
  for (const Case& c : cases) {
    // PathError takes just the code and the DOS path here, so the host path and cause are filled
    // in afterwards.
    RunError failure = PathError(kErrPathFileAccess, c.dosPath);
    failure.hostPath = c.hostPath;
    failure.cause = c.cause;
    EXPECT_EQ(FailureCause(failure), c.line) << c.dosPath << c.cause;
  }
}

TEST(FailureMessage, ALongLineLosesItsStartAndKeepsItsCause) {
  struct Case {
    const char* line;
    size_t width;
    const char* shown;
  };
  // The line has 27 characters. At width 27 it stays whole; at 26 three go to the dots and the
  // last 23 characters remain. Width 2 has no room for dots, so just the last two characters are
  // shown.
  const Case cases[] = {
      {"F:\\X (/srv/x): no such file", 27, "F:\\X (/srv/x): no such file"},
      {"F:\\X (/srv/x): no such file", 26, "... (/srv/x): no such file"},
      {"F:\\X (/srv/x): no such file", 4, "...e"},
      {"F:\\X (/srv/x): no such file", 2, "le"},
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutAtStart(c.line, c.width), c.shown) << c.width;
}
