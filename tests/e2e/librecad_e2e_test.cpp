// A site laid out for a real CAD program, LibreCAD, through the adapter: sessions in tmux open,
// begin and book DXF drawings while LibreCAD runs on a virtual X display; Ctrl-C on the
// terminal does not end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/job_file.h"
#include "tests/support/temp_site.h"
#include "tmux_session.h"
#include "util/strings.h"
#include "virtual_display.h"

namespace fs = std::filesystem;

namespace {

// Bounds both the wait for LibreCAD's window and, once the terminal is closed, the wait for the
// booking.
constexpr std::chrono::seconds kCadStart{60};

// A drawing of one line, as LibreCAD reads DXF.
const std::string kHouse =
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    " 11\n10.0\n 21\n10.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
// A circle where the house has a line, so comparing bytes tells which of the two a new drawing was
// made from.
const std::string kPrototype =
    "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"
    " 40\n2.0\n  0\nENDSEC\n  0\nEOF\n";

// What LibreCAD writes on its first run; with it, it shows no first-run dialog.
constexpr const char* kLibreCadConfig =
    "[Appearance]\nLanguage=en\nLanguageCmd=en\n\n"
    "[Defaults]\nUnit=Millimeter\n\n"
    "[Startup]\nFirstLoad=0\n";

// Each test gets its own temporary root with a site, a home directory and a virtual display.
// AtTheDrawings brings the session to the list of drawings, CadWindow waits for LibreCAD, and
// CloseAndBook quits it and checks the log.
class LibreCadE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp and the test's body is not run, so the tests may rely on all
    // four programs.
    for (const char* program : {"tmux", "librecad", "Xvfb", "xdotool"}) {
      if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    display = std::make_unique<VirtualDisplay>();
    // The command passes through a shell: without the single quotes, c:\jobs would lose its
    // backslash and the CAD command would fall apart at its space. The site's path is unquoted, so
    // it must hold no blanks.
    std::string init = std::string(SITE_PROGRAM) + " init " + Host("site") +
                       " --security off --sort name --mintime 0 --job 'c:\\jobs'"
                       " --cad-command 'librecad %f' --drawing dxf >/dev/null";
    ASSERT_EQ(std::system(init.c_str()), 0);
    for (const char* dir : {"site/c/jobs/123", "site/c/protos", "home/.config/LibreCAD"}) {
      fs::create_directories(Host(dir));
    }
    // These fields come back in the log: CloseAndBook looks for the name, 123 and .2 on one line.
    WriteHostFile(Host("site/c/jobs/tarvelin.job"),
                  FormJobRecord({"House extension", "123", "2", "c:\\jobs\\123"}));
    WriteHostFile(Host("site/c/jobs/123/HOUSE.DXF"), kHouse);
    WriteHostFile(Host("site/c/protos/PROTO.DXF"), kPrototype);
    WriteHostFile(Host("home/.config/LibreCAD/LibreCAD.conf"), kLibreCadConfig);
  }

  std::string Host(const std::string& relative) const { return root.path() + "/" + relative; }

  // tarvelin-session in tmux with the job's drawings listed.
  std::unique_ptr<TmuxSession> AtTheDrawings() {
    TmuxSession::Options options;
    // The home and XDG directories all lie under the temporary root, so LibreCAD reads the
    // configuration written in SetUp and not that of the user who runs the tests. Naming xcb makes
    // Qt draw on the X display given here even where the desktop runs Wayland.
    options.environment = {"TARVELIN_DRIVES=" + STRIP2(ReadHostFile(Host("site/drives"))),
                           "XDG_STATE_HOME=" + Host("state"),
                           "HOME=" + Host("home"),
                           "XDG_CONFIG_HOME=" + Host("home/.config"),
                           "XDG_RUNTIME_DIR=" + Host("state"),
                           "DISPLAY=" + display->Name(),
                           "QT_QPA_PLATFORM=xcb",
                           "NETUSER=john smith"};
    options.shell = "bash";
    fs::create_directories(Host("state"));
    // The XDG rules want a runtime directory that only its owner can enter; create_directories
    // leaves the mode to the umask, so it is set here.
    chmod(Host("state").c_str(), 0700);
    auto session = std::make_unique<TmuxSession>(
        std::vector<std::string>{"env", "-u", "TARVELIN_DOS_STATE", "-C", Host("site/c"),
                                 Host("site/c/tarvelin/tarvelin-session")},
        options);
    // Each key is sent only after its screen has appeared. The checks are EXPECT because an ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(session->WaitForText("Job entry")) << Dump(*session);
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitForText("File selection")) << Dump(*session);
    return session;
  }
  // LibreCAD's window once it shows the drawing.
  std::string CadWindow(TmuxSession& session, const std::string& drawing) {
    std::optional<std::string> window =
        display->WaitForWindow("LibreCAD - .*" + drawing, kCadStart);
    // Without a window the result is an empty string, so callers assert that it is not empty
    // before they send keys to it.
    EXPECT_TRUE(window) << "LibreCAD shows no " << drawing << Dump(session) << CadLog();
    return window.value_or("");
  }
  // Quits LibreCAD and waits for the booking and the end of the session.
  void CloseAndBook(TmuxSession& session, const std::string& window) {
    // The key goes to LibreCAD's window on the display, not to the terminal. The log is read only
    // after the session has exited, when nothing more is to be written by it.
    display->SendKeys(window, "ctrl+q");
    EXPECT_TRUE(session.WaitForText("Thank you for using Tarvelin")) << Dump(session);
    EXPECT_EQ(session.WaitForExit(), 0) << Dump(session);
    std::string log = HostFileExists(Host("site/f/logs/123.LOG"))
                          ? ReadHostFile(Host("site/f/logs/123.LOG"))
                          : "";
    // The text stops after the first digit behind the colon, so the check does not hang on how
    // long LibreCAD took to start and quit.
    EXPECT_NE(log.find("House extension                    123  .2     00000:0"), std::string::npos)
        << log;
    EXPECT_FALSE(HostFileExists(Host("state/tarvelin/temp/TARVELIN.TMP"))) << "booked and gone";
  }
  std::string CadLog() const {
    std::string path = Host("state/tarvelin/cad-open.log");
    return HostFileExists(path) ? "\n" + ReadHostFile(path) : "\n(no CAD log)";
  }
  static std::string Dump(TmuxSession& session) {
    std::string text = "\n";
    for (const std::string& line : session.Lines()) text += line + "\n";
    return text;
  }
  // Empty when there is no record, so a check on its text fails with a message in place of a
  // failed read.
  std::string Record() const {
    std::string path = Host("state/tarvelin/temp/TARVELIN.TMP");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  }

  TempDir root;
  std::unique_ptr<VirtualDisplay> display;
};

TEST_F(LibreCadE2eTest, OpensADxfDrawingAndBooksTheSession) {
  auto session = AtTheDrawings();
  // .., HOUSE.DXF
  session->SendKeys({"Down", "Enter"});
  std::string window = CadWindow(*session, "HOUSE.DXF");
  ASSERT_FALSE(window.empty());
  // The record holds the name in lower case though the list shows HOUSE.DXF; the CR LF in the
  // pattern makes sure that nothing follows the name.
  EXPECT_NE(Record().find("File Selected=house.dxf\r\n"), std::string::npos) << Record();
  EXPECT_TRUE(HostFileExists(Host("state/tarvelin/cad-open.log"))) << "its output, not on screen";
  CloseAndBook(*session, window);
}

TEST_F(LibreCadE2eTest, BeginsANewDrawingFromItsPrototype) {
  auto session = AtTheDrawings();
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("Enter new drawing:")) << Dump(*session);
  // The new drawing stands before the equals sign, its prototype after it. Neither has an
  // extension: with the site's drawing type dxf they become FLAT.DXF and PROTO.DXF.
  session->SendText("flat=c:\\protos\\proto");
  session->SendKeys({"Enter"});
  std::string window = CadWindow(*session, "FLAT.DXF");
  ASSERT_FALSE(window.empty());
  // Read while LibreCAD still has the drawing open and before any save, so these are the bytes it
  // was begun with.
  EXPECT_EQ(ReadHostFile(Host("site/c/jobs/123/FLAT.DXF")), kPrototype);
  CloseAndBook(*session, window);
}

TEST_F(LibreCadE2eTest, CtrlCOnTheTerminalLeavesLibreCadRunning) {
  auto session = AtTheDrawings();
  session->SendKeys({"Down", "Enter"});
  std::string window = CadWindow(*session, "HOUSE.DXF");
  ASSERT_FALSE(window.empty());
  pid_t cad = display->WindowPid(window);
  // A process id of 0 would make the later kill(cad, 0) address the test's own process group and
  // succeed whatever became of LibreCAD.
  ASSERT_GT(cad, 0);
  session->SendKeys({"C-c"});
  // Given time to die of it, it does not: its window and process are still there.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
  // not yet waited for still counts, so the window is checked as well.
  EXPECT_EQ(kill(cad, 0), 0) << "LibreCAD ended" << Dump(*session);
  EXPECT_TRUE(display->HasWindow("LibreCAD - .*HOUSE.DXF"));
  EXPECT_EQ(ReadHostFile(Host("site/c/jobs/123/HOUSE.DXF")), kHouse);
  // With a limit of zero this does not wait for the text: the closing message must not be on the
  // screen while LibreCAD is open.
  EXPECT_FALSE(session->WaitForText("Thank you for using Tarvelin", std::chrono::milliseconds(0)));
  CloseAndBook(*session, window);
  EXPECT_EQ(ReadHostFile(Host("site/c/jobs/123/HOUSE.DXF")), kHouse);
}

// Closing the terminal window while LibreCAD runs: LibreCAD stays open (it can still save), and
// the session is booked once it is closed.
TEST_F(LibreCadE2eTest, AClosedTerminalLeavesLibreCadOpenAndBooksWhenItIsClosed) {
  auto session = AtTheDrawings();
  session->SendKeys({"Down", "Enter"});
  std::string window = CadWindow(*session, "HOUSE.DXF");
  ASSERT_FALSE(window.empty());
  pid_t cad = display->WindowPid(window);
  ASSERT_GT(cad, 0);
  // Ends the tmux server and with it the terminal. From here on the screen can tell nothing, so
  // the test follows the process, the window and the files on the host.
  session->KillServer();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(kill(cad, 0), 0) << "LibreCAD ended with its terminal" << CadLog();
  EXPECT_TRUE(display->HasWindow("LibreCAD - .*HOUSE.DXF"));
  // Must come before ctrl+q, for after that a log is what the test waits for.
  EXPECT_FALSE(HostFileExists(Host("site/f/logs/123.LOG"))) << "booked while it still runs";
  display->SendKeys(window, "ctrl+q");
  const std::string booked = "House extension                    123  .2     00000:0";
  auto deadline = std::chrono::steady_clock::now() + kCadStart;
  auto log = [&] {
    std::string path = Host("site/f/logs/123.LOG");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  };
  // Polls the log, since there is no terminal left to wait on; at the deadline the loop just ends
  // and the checks below report what was found.
  while (log().find(booked) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The exact size, 5 * 80 = 400 bytes, also rules out that the session was booked a second time.
  EXPECT_EQ(log().size(), 5u * 80) << log();
  EXPECT_NE(log().find(booked), std::string::npos) << log();
  EXPECT_FALSE(HostFileExists(Host("state/tarvelin/temp/TARVELIN.TMP"))) << "booked and gone";
}

}  // namespace
