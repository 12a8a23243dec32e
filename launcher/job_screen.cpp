#include "launcher/job_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/job_file.h"
#include "launcher/dialogs.h"
#include "launcher/drawing_screen.h"
#include "launcher/job_entry.h"
#include "launcher/launcher_state.h"
#include "launcher/list_view.h"
#include "launcher/run_launcher.h"
#include "launcher/subdirectory.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shared/job_number.h"
#include "util/dos/dos_fs.h"
#include "util/dos/mount_check.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

constexpr WindowRect kWindow = {6, 5, 20, 76};
constexpr int16_t kListCol = 6;
constexpr int16_t kBlankLineWidth = 70;

struct JobScreen {
  std::vector<std::string> list;
  int16_t count = 0;
  ListView view;
  bool added = false;
};

// What the screen does after an action. Rebuild opens the window anew, which also clears list
// rows that a list grown shorter no longer uses.
enum class Next { Stay, Reload, Rebuild, Leave };

void DrawKeyLine() {
  PrintAt(std::string(kBlankLineWidth, ' '), 20, 5, kYellow, kBlack);
  PrintKeyLine(20, 10,
               {"A", "dd new job  ", "E", "dit selected job  ", "D", "elete job  ", "ENTER",
                " to select job"});
}

void DrawStatusLine(const JobScreen& screen) {
  PrintEntryStatus(7, 31, "Job entry ", screen.view.selected, screen.count);
}

void OpenJobWindow() {
  OpenWindow(kWindow);
  PrintAt("\xB5 Job Selection \xC6", 5, 33, kYellow, kBlack);
  DrawKeyLine();
}

// The list from the file and its first page, or the page of the last added job to come.
void LoadAndShow(JobScreen& screen) {
  LoadJobList(launcherState.settings.jobDir, screen.list, screen.count);
  if (screen.count < 1) return;
  ListView& view = screen.view;
  view.bottom = std::min<int16_t>(screen.count, kListRows);
  if (!(screen.added && view.selected > 1)) {
    view.selected = 1;
    view.row = kListFirstRow;
    view.top = 1;
  }
  RedrawList(view, kListCol, screen.list);
  ShowBar(view, kListCol, screen.list);
  DrawStatusLine(screen);
}

Next AddJob(JobScreen& screen) {
  bool editMode = false;
  int16_t before = screen.count;
  EnterJob(screen.view.selected, screen.count, screen.added, editMode, screen.list);
  DrawKeyLine();
  if (screen.count == 0) return Next::Leave;
  if (!screen.added) return Next::Stay;
  // Another workstation removed jobs meanwhile: the list grows shorter.
  return screen.count <= before ? Next::Rebuild : Next::Reload;
}

Next EditJob(JobScreen& screen) {
  bool editMode = true;
  bool changed = EnterJob(screen.view.selected, screen.count, screen.added, editMode, screen.list);
  DrawKeyLine();
  if (changed) return Next::Rebuild;
  RedrawList(screen.view, kListCol, screen.list);
  ShowBar(screen.view, kListCol, screen.list);
  return Next::Stay;
}

Next DeleteSelectedJob(JobScreen& screen) {
  DeleteOutcome outcome = DeleteJob(screen.view.selected, screen.count, screen.list);
  if (outcome == DeleteOutcome::Deleted) {
    RemoveFromList(screen.view, screen.list, screen.count, kListCol, kBlankLineWidth);
  }
  DrawKeyLine();
  DrawStatusLine(screen);
  return outcome == DeleteOutcome::Changed ? Next::Rebuild : Next::Stay;
}

Next ChooseJob(JobScreen& screen) {
  if (screen.view.selected < 1 || screen.view.selected > screen.count) return Next::Stay;
  JobRecord job = JobFromListLine(screen.list[screen.view.selected]);
  launcherState.selectedJob = job;
  PrintAt(std::string(60, ' '), 23, 20, kYellow, kBlue);
  ShowCauseLine(kListCauseLine, "");
  // The job number names the job's log file, which a job file written elsewhere may not allow.
  if (!IsUsableJobNumber(job.jobNumber)) {
    ShowRowMessage("Invalid job number");
    return Next::Stay;
  }
  std::string path = STRIP2(job.jobPath);
  if (!EnsureSubdirectory(path)) {
    DrawKeyLine();
    return Next::Stay;
  }
  // The drawings and launch files are shared too: a mount whose locks stay here is refused.
  if (auto refusal = dos::SharedLockRefusal({path}, launcherState.settings.trustedDrives)) {
    AbortWithMessage(*refusal, 1);
  }
  CloseWindow(kWindow, kYellow, kBlue);
  const std::string& jobPath = launcherState.selectedJob.jobPath;
  if (jobPath.size() > 1 && jobPath[1] == ':') SetDrive(jobPath.substr(0, 1));
  dos::ChangeDirectory(STRIP2(jobPath));
  screen.list.clear();
  DrawingSelectionScreen();
  return Next::Rebuild;
}

Next ActOnKey(JobScreen& screen, const std::string& key) {
  if (MoveInList(screen.view, key, screen.count, kListCol, screen.list)) {
    DrawStatusLine(screen);
    return Next::Stay;
  }
  if (key == HotAdd) return screen.count >= MaxJobs ? Next::Stay : AddJob(screen);
  if (key == HotEdit) return EditJob(screen);
  if (key == HotDelete) return DeleteSelectedJob(screen);
  if (key == KeyEnter) return ChooseJob(screen);
  if (key == KeyEsc) return Next::Leave;
  return Next::Stay;
}

// The key loop; Reload and Rebuild go back to the building of the screen.
Next KeyLoop(JobScreen& screen) {
  for (;;) {
    Next next;
    if (screen.count < 1) {
      screen.view.selected = 1;
      PrintAt(std::string(22, ' '), 7, 31, kYellow, kBlack);
      next = AddJob(screen);
    } else {
      next = ActOnKey(screen, NextListKey(screen.added));
    }
    if (next != Next::Stay) return next;
  }
}

}  // namespace

void JobSelectionScreen() {
  JobScreen screen;
  for (Next next = Next::Rebuild; next != Next::Leave; next = KeyLoop(screen)) {
    if (next == Next::Rebuild) OpenJobWindow();
    LoadAndShow(screen);
  }
}
