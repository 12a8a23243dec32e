// The job selection screen with its dialogs on a headless screen, over a job file on a test
// drive. Esc backs out of the drawing selection behind it.
#include "launcher/job_screen.h"

#include <filesystem>
#include <functional>
#include <string>

#include "files/job_file.h"
#include "launcher/launcher_state.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "tests/launcher/job_site.h"
#include "tests/support/headless_terminal.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"

namespace {

// The headless terminal, with a hook that runs once a given number of keys has been taken:
// another workstation at work while this one types.
class HookedTerminal final : public Terminal {
 public:
  void Present(std::span<const uint8_t, kScreenBytes> cells,
               const DefaultColourMarks& defaultColours, CursorState cursor) override {
    inner.Present(cells, defaultColours, cursor);
  }
  // The hook runs after the key is taken but before the screen gets it, so the screen handles that
  // key with the file already changed. An empty result is no key and is not counted.
  std::string WaitKey(Instant deadline) override {
    std::string key = inner.WaitKey(deadline);
    if (!key.empty() && ++taken == hookAfter && hook) hook();
    return key;
  }
  void Bell() override { ++inner.bells; }
  Instant Now() override { return inner.Now(); }
  void SleepUntil(Instant deadline) override { inner.SleepUntil(deadline); }

  HeadlessTerminal inner;
  int taken = 0;
  // The count is compared after it goes up, so the default 0 never matches, and a hook runs at
  // most once because the count never falls.
  int hookAfter = 0;
  std::function<void()> hook;
};

// Runs the screen over JobSite's job file. Tests queue their keys on terminal.inner, call
// JobSelectionScreen, which works through them until Esc leaves it, and then compare the file's
// bytes and the screen as it was left.
class JobScreenTest : public JobSite {
 protected:
  void SetUp() override {
    JobSite::SetUp();
    AttachTerminal(&terminal);
    launcherState.settings.jobDir = jobDir_;
    // The jobs built here point to this directory. It has to exist, or the add dialog would ask
    // whether to create it.
    std::filesystem::create_directories(HostDir() + "/a1");
  }
  void TearDown() override { AttachTerminal(nullptr); }

  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) terminal.inner.keys.push_back(key);
  }
  void Type(std::string_view text) { terminal.inner.PushText(text); }
  // A job whose path is the existing directory a1 of the job directory.
  std::string Job(int n) const {
    return FormJobRecord({"Job " + std::to_string(n), std::to_string(n), "1", PathOf("a1")});
  }
  // Paths are stored in lower case, so expected records need it too. The cast to unsigned char is
  // there because tolower is undefined for negative values.
  std::string PathOf(std::string_view name) const {
    std::string path = jobDir_ + std::string(name);
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
  }
  std::string Jobs(int count) const {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += Job(n);
    return bytes;
  }
  // Whether any frame shown on the terminal held text at (row, col).
  bool EverShown(int row, int col, std::string_view text) const {
    for (const PresentedFrame& frame : terminal.inner.frames) {
      std::string shown;
      for (size_t i = 0; i < text.size(); ++i)
        shown += static_cast<char>(frame.cells[((row - 1) * 80 + col - 1 + i) * 2]);
      if (shown == text) return true;
    }
    return false;
  }
  // The field is 22 columns wide, as in "Job entry  13 of  13  ", and blank when there are no
  // jobs.
  std::string Status() const { return TextAt(7, 31, 22); }
  // Finds the bar by its attribute on the ten list rows, 9 to 18; 0 means that no row has it.
  int SelectedRow() const {
    for (int row = 9; row <= 18; ++row) {
      if (AttrAt(row, 6) == 0x71) return row;
    }
    return 0;
  }

  HookedTerminal terminal;
};

TEST_F(JobScreenTest, EmptyFileOpensTheAddDialogAndEscLeaves) {
  // One Esc is enough here: with no jobs to go back to, leaving the dialog also leaves the screen.
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(TextAt(5, 33, 17), "\xB5 Job Selection \xC6");
  EXPECT_TRUE(EverShown(20, 6, "Enter job description:"));
  EXPECT_EQ(Status(), std::string(22, ' '));
  EXPECT_EQ(JobFileBytes(), "");
}

TEST_F(JobScreenTest, AddingAsksAgainForBlankAndUnusableEntries) {
  // An empty and a blank description are both asked for again; the third answer is taken. No "a"
  // is typed, because the dialog opens by itself over an empty file.
  Type("\r   \rHouse Smith\r");
  // Refused in turn are an empty number, the DOS device name CON and one with a dot. " 123" is
  // accepted and keeps its leading blank.
  Type("\rCON\ra.b\r 123\r");
  // The sub number, unlike the two answers before it, may be empty.
  Type("\r");
  // The path is tidied before it is stored: the blank and the closing backslash go and the letters
  // become lower case, which leaves the existing a1.
  Type(jobDir_ + "A 1\\\r");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), FormJobRecord({"House Smith", " 123", "", PathOf("a1")}));
  EXPECT_EQ(TextAt(9, 6, 69), JobListLine(ParseJobRecord(JobFileBytes())));
  EXPECT_EQ(Status(), "Job entry   1 of   1  ");
  EXPECT_EQ(TextAt(20, 10, 12), "Add new job ");
}

TEST_F(JobScreenTest, EscInAnyPromptOfTheAddDialogWritesNothing) {
  WriteJobFile(Jobs(2));
  for (int prompt = 0; prompt < 4; ++prompt) {
    Type("a");
    const char* answers[] = {"Desc\r", "12\r", "3\r"};
    // Answers as many prompts as come before the one under test, none for the first and three for
    // the fourth.
    for (int i = 0; i < prompt; ++i) Type(answers[i]);
    // The first Esc closes the dialog, the second leaves the screen.
    Keys({KeyEsc, KeyEsc});
    JobSelectionScreen();
    EXPECT_EQ(JobFileBytes(), Jobs(2)) << "Esc at prompt " << prompt + 1;
  }
}

TEST_F(JobScreenTest, AddedJobIsSelectedAsTheLastEntry) {
  WriteJobFile(Jobs(12));
  Type("aNew one\r77\r\r" + PathOf("a1") + "\r");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Jobs(12) + FormJobRecord({"New one", "77", "", PathOf("a1")}));
  EXPECT_EQ(Status(), "Job entry  13 of  13  ");
  // Ten rows show entries 4 to 13, so the new thirteenth job is on the last row.
  EXPECT_EQ(SelectedRow(), 18);
  EXPECT_EQ(TextAt(18, 6, 7), "New one");
}

TEST_F(JobScreenTest, AddAfterJobsWereRemovedElsewhereShowsTheShorterList) {
  WriteJobFile(Jobs(5));
  // The file shrinks from five jobs to one while the dialog is open. The new job is appended to
  // the file as it then is and becomes record 2, not 6.
  terminal.hookAfter = 2;  // a, and the first key typed into the dialog
  terminal.hook = [&] { WriteJobFile(Job(1)); };
  Type("aNew one\r77\r\r" + PathOf("a1") + "\r");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Job(1) + FormJobRecord({"New one", "77", "", PathOf("a1")}));
  EXPECT_EQ(Status(), "Job entry   2 of   2  ");
  EXPECT_EQ(SelectedRow(), 10);
  // The old list of five reached row 13, so the rows below the two remaining jobs have to be
  // blanked.
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(TextAt(row, 6, 69), std::string(69, ' '));
}

TEST_F(JobScreenTest, AddKeyIsRefusedAtMaxJobs) {
  WriteJobFile(Jobs(MaxJobs));
  // The key is tried in both cases, and neither may open the dialog.
  Type("aA");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Jobs(MaxJobs));
  EXPECT_FALSE(EverShown(20, 6, "Enter job description:"));
}

TEST_F(JobScreenTest, MissingPathIsCreatedOnYAndAskedAgainOnN) {
  WriteJobFile(Jobs(1));
  // The n declines to create the directory, and the path is then asked for again from an empty
  // field.
  Type("aNew\r5\r\r" + jobDir_ + "NEW\\DEEP\rn");
  Type(jobDir_ + "new\\deep\\\ry");
  Keys({KeyEsc});
  JobSelectionScreen();
  // The path was typed first in capitals and then in small letters, so the host directory is
  // accepted in either spelling.
  EXPECT_TRUE(std::filesystem::is_directory(HostDir() + "/NEW/DEEP") ||
              std::filesystem::is_directory(HostDir() + "/new/deep"));
  EXPECT_EQ(JobFileBytes(), Jobs(1) + FormJobRecord({"New", "5", "", PathOf("new\\deep")}));
  // Two entries named a missing directory, and the bell rang twice.
  EXPECT_EQ(terminal.inner.bells, 2);
}

TEST_F(JobScreenTest, EditRewritesOnlyTheSelectedRecord) {
  WriteJobFile(Jobs(3));
  Keys({KeyDown});
  // The description starts as stored: "Job 2" becomes "Job 22"; the rest kept as they are.
  Type("e2\r\r\r\r");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Job(1) + FormJobRecord({"Job 22", "2", "1", PathOf("a1")}) + Job(3));
  EXPECT_EQ(TextAt(10, 6, 7), "Job 22 ");
  EXPECT_EQ(SelectedRow(), 10);
}

TEST_F(JobScreenTest, EditOfAJobChangedElsewhereWritesNothingAndShowsTheFile) {
  WriteJobFile(Jobs(3));
  std::string elsewhere = Job(1) + FormJobRecord({"Changed", "9", "9", PathOf("a1")}) + Job(3);
  terminal.hookAfter = 3;  // Down, e, and the first key typed into the dialog
  // The dialog has already read record 2 when the file changes, so it is the comparison made when
  // writing that has to notice.
  terminal.hook = [&] { WriteJobFile(elsewhere); };
  Keys({KeyDown});
  Type("eX\r\r\r\r");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), elsewhere);
  EXPECT_EQ(TextAt(23, 20, 39), "Job list changed at another workstation");
  // Light red on blue with the top bit set, which is the blink bit of a text-mode attribute.
  EXPECT_EQ(AttrAt(23, 20), 0x9C);
  EXPECT_EQ(TextAt(10, 6, 7), "Changed");
}

// Another workstation deleted Job 1 after this one read its list: record 2 is now Job 3, and
// editing "Job 2" must not open it.
TEST_F(JobScreenTest, EditOfAJobThatMovedElsewhereNeverOpensAnotherJob) {
  WriteJobFile(Jobs(3));
  // The file changes before Down is handled, so the list on screen is already out of date when e
  // is pressed.
  terminal.hookAfter = 1;  // Down
  terminal.hook = [&] { WriteJobFile(Job(2) + Job(3)); };
  Keys({KeyDown});
  Type("e");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Job(2) + Job(3));
  EXPECT_FALSE(EverShown(20, 6, "Enter job description:"));
  EXPECT_EQ(TextAt(23, 20, 39), "Job list changed at another workstation");
  EXPECT_EQ(TextAt(9, 6, 5), "Job 2");
  EXPECT_EQ(TextAt(10, 6, 5), "Job 3");
  EXPECT_EQ(TextAt(11, 6, 69), std::string(69, ' '));
}

TEST_F(JobScreenTest, DeleteAsksAndIgnoresOtherKeys) {
  WriteJobFile(Jobs(3));
  Keys({KeyDown});
  // The d asks, x is no answer and leaves the question open, and n keeps the job.
  Type("dxn");  // kept
  Type("d");
  // Esc does not answer the question either. If it did, the y after it would go to the list and
  // Job 2 would stay.
  Keys({KeyEsc});
  Type("y");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Job(1) + Job(3));
  // The backup is the file as it was before the deletion, with the deleted job in it.
  EXPECT_EQ(ReadHostFile(HostBackup()), Jobs(3));
  // The bar stays at position 2, where Job 3 has moved up.
  EXPECT_EQ(Status(), "Job entry   2 of   2  ");
  EXPECT_EQ(TextAt(10, 6, 5), "Job 3");
  EXPECT_EQ(TextAt(11, 6, 69), std::string(69, ' '));
}

TEST_F(JobScreenTest, DeleteOfAJobChangedElsewhereWritesNothing) {
  WriteJobFile(Jobs(3));
  // The change falls between the question and the y. Record 2 is by then Job 3, which must not be
  // deleted in place of Job 2.
  terminal.hookAfter = 2;  // Down, d
  terminal.hook = [&] { WriteJobFile(Job(1) + Job(3)); };
  Keys({KeyDown});
  Type("dy");
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), Job(1) + Job(3));
  // A refused deletion does not get as far as writing a backup.
  EXPECT_FALSE(HostFileExists(HostBackup()));
  EXPECT_EQ(TextAt(23, 20, 39), "Job list changed at another workstation");
  EXPECT_EQ(Status(), "Job entry   1 of   2  ");
  // The list as the file now holds it, without a stale third line.
  EXPECT_EQ(TextAt(10, 6, 5), "Job 3");
  EXPECT_EQ(TextAt(11, 6, 69), std::string(69, ' '));
}

TEST_F(JobScreenTest, DeletingTheOnlyJobOpensTheAddDialog) {
  WriteJobFile(Jobs(1));
  Type("dy");
  // The list is empty after the deletion, so the add dialog opens and, as with an empty file, one
  // Esc leaves everything.
  Keys({KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(JobFileBytes(), "");
  EXPECT_TRUE(EverShown(20, 6, "Enter job description:"));
}

TEST_F(JobScreenTest, PagesAndStatusLineWith25Jobs) {
  WriteJobFile(Jobs(25));
  // The last page is kept full: with 25 jobs and ten rows it starts at 25 - 10 + 1 = 16. Down and
  // Up then cancel out, so the bar ends on its first row.
  Keys({KeyPgDn, KeyPgDn, KeyDown, KeyUp, KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(Status(), "Job entry  16 of  25  ");
  EXPECT_EQ(TextAt(9, 6, 6), "Job 16");
  EXPECT_EQ(TextAt(18, 6, 6), "Job 25");
  EXPECT_EQ(SelectedRow(), 9);
}

TEST_F(JobScreenTest, ChoosingAJobOnAnotherDriveMakesItCurrent) {
  std::filesystem::create_directories(Host("f/work"));
  WriteJobFile(Job(1) + FormJobRecord({"Elsewhere", "42", "1", "f:\\work"}));
  ASSERT_TRUE(dos::SelectDrive('C'));
  // Enter chooses the job and opens the drawing selection. The first Esc comes back from there,
  // the second leaves the job screen.
  Keys({KeyDown, KeyEnter, KeyEsc, KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(dos::CurrentDriveLetter(), 'F');
  EXPECT_EQ(dos::CurrentDir('F'), "WORK");
  // The chosen fields keep the blanks of the record: 33, 5, 3 and 25 columns, together its 66
  // bytes.
  EXPECT_EQ(launcherState.selectedJob.description, "Elsewhere" + std::string(24, ' '));
  EXPECT_EQ(launcherState.selectedJob.jobNumber, "42   ");
  EXPECT_EQ(launcherState.selectedJob.subNumber, "1  ");
  EXPECT_EQ(launcherState.selectedJob.jobPath, "f:\\work" + std::string(18, ' '));
  // Back from the drawing selection: the screen is built again at the first entry.
  EXPECT_EQ(Status(), "Job entry   1 of   2  ");
  // The choice changed the current drive, so the test puts it back.
  ASSERT_TRUE(dos::SelectDrive('C'));
}

TEST_F(JobScreenTest, ChoosingAJobWithAnUnusableNumberIsRefused) {
  // The record is written directly, because the add dialog would not accept CON as a number.
  WriteJobFile(FormJobRecord({"Device", "CON", "1", PathOf("a1")}));
  ASSERT_TRUE(dos::SelectDrive('F'));
  // One Esc is enough, since the refused choice opens no drawing selection.
  Keys({KeyEnter, KeyEsc});
  JobSelectionScreen();
  EXPECT_EQ(TextAt(23, 20, 18), "Invalid job number");
  EXPECT_EQ(AttrAt(23, 20), 0x9C);
  // The refusal comes before any change of drive, so the F selected above is still current.
  EXPECT_EQ(dos::CurrentDriveLetter(), 'F');
  ASSERT_TRUE(dos::SelectDrive('C'));
}

}  // namespace
