#include "launcher/job_entry.h"

#include "files/job_fields.h"
#include "files/job_file.h"
#include "launcher/dialogs.h"
#include "launcher/launcher_state.h"
#include "launcher/subdirectory.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shared/job_number.h"
#include "util/strings.h"

namespace {

constexpr int16_t kPromptRow = 20;

struct Step {
  std::string_view prompt;
  int16_t col;
  int16_t width;
};

constexpr Step kDescriptionStep = {"Enter job description:", 29, kDescriptionWidth};
constexpr Step kJobNumberStep = {"Enter job number:", 24, kJobNumberWidth};
constexpr Step kSubNumberStep = {"Enter sub number:", 24, kSubNumberWidth};
constexpr Step kPathStep = {"Enter job path:", 22, kJobPathWidth};

// Shows the prompt and edits the field, starting from the stored value in edit mode. False on
// Esc; text is what was typed.
bool AskField(const Step& step, bool editing, const std::string& stored, std::string& text,
              bool blanksMessageLine = false) {
  ShowPrompt(kPromptRow, 6, 5, 76, step.prompt);
  text = editing ? STRIP2(stored) : std::string();
  bool entered = InputField(kPromptRow, step.col, step.width, text);
  // The path's message line may still show why the last path was refused.
  if (blanksMessageLine) {
    PrintAt(std::string(42, ' '), 23, 20, kWhite, kBlue);
    ShowCauseLine(kListCauseLine, "");
  }
  return entered;
}

// Steps 1 to 3: the field is stored as typed; a blank or refused entry asks again.
bool AskTextField(const Step& step, bool editing, std::string& field,
                  bool (*acceptable)(std::string_view)) {
  for (;;) {
    std::string text;
    if (!AskField(step, editing, field, text)) return false;
    field = FitText(text, step.width);
    if (acceptable(text)) return true;
  }
}

bool AskPath(bool editing, std::string& field) {
  for (;;) {
    std::string text;
    if (!AskField(kPathStep, editing, field, text, true)) return false;
    if (STRIP2(text).empty()) continue;
    text.resize(RemoveChars(text, " "));
    if (!EnsureSubdirectory(text)) continue;
    LowerCaseInPlace(text);
    field = FitText(text, kPathStep.width);
    return true;
  }
}

bool AnyText(std::string_view) {
  return true;
}

bool NotBlank(std::string_view text) {
  return !STRIP2(text).empty();
}

bool UsableJobNumber(std::string_view text) {
  return IsUsableJobNumber(text);
}

bool AskJob(bool editing, JobRecord& job) {
  return AskTextField(kDescriptionStep, editing, job.description, NotBlank) &&
         AskTextField(kJobNumberStep, editing, job.jobNumber, UsableJobNumber) &&
         AskTextField(kSubNumberStep, editing, job.subNumber, AnyText) &&
         AskPath(editing, job.jobPath);
}

}  // namespace

bool EnterJob(int16_t& recordNumber, int16_t& count, bool& added, bool& editMode,
              std::vector<std::string>& list) {
  const std::string& jobDir = launcherState.settings.jobDir;
  bool editing = editMode;
  std::string original = editing ? ReadJobRecord(jobDir, recordNumber) : std::string();
  JobRecord job = editing ? ParseJobRecord(original) : ParseJobRecord("");
  editMode = false;
  // The record must be the job that the user chose on screen: another workstation may have
  // deleted or changed jobs since the list was read. The rewrite then writes only over these
  // same bytes.
  if (editing && (recordNumber < 1 || recordNumber > count ||
                  JobListLine(job) != list[static_cast<size_t>(recordNumber)])) {
    ShowRowMessage(kJobListChanged);
    return true;
  }
  if (!AskJob(editing, job)) return false;
  std::string record = FormJobRecord(job);
  if (!editing) {
    count = AppendJobRecord(jobDir, record);
    added = true;
    return false;
  }
  if (!RewriteJobRecord(jobDir, recordNumber, original, record)) {
    ShowRowMessage(kJobListChanged);
    return true;
  }
  list[recordNumber] = JobListLine(job);
  return false;
}

DeleteOutcome DeleteJob(int16_t recordNumber, int16_t count, const std::vector<std::string>& list) {
  if (!ConfirmDelete(5, 70)) return DeleteOutcome::Kept;
  if (recordNumber < 1 || recordNumber > count ||
      !RemoveJobRecord(launcherState.settings.jobDir, recordNumber, list[recordNumber])) {
    ShowRowMessage(kJobListChanged);
    return DeleteOutcome::Changed;
  }
  return DeleteOutcome::Deleted;
}
