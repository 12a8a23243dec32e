#include "launcher/launch_files.h"

#include "shared/chosen_file.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/shared_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Line(std::string_view text) {
  return std::string(text) + std::string(kLineEnd);
}

// A file created anew, held exclusively while it is written.
void CreateLaunchFile(std::string_view dosPath, std::string_view bytes) {
  dos::SharedFile file = dos::OpenShared(dosPath, dos::Access::Write, dos::Sharing::DenyReadWrite,
                                         dos::Disposition::CreateOrTruncate);
  file.WriteAt(0, bytes);
  file.Close();
}

// The chosen file's DOS path, in upper case as a new drawing gets its name; empty for none.
std::string ChosenDosPath(const LaunchChoice& choice) {
  switch (choice.mode) {
    case LaunchMode::ExistingFile:
      return dos::UpperAscii(choice.name + choice.extension);
    case LaunchMode::NewDrawing:
      return dos::UpperAscii(choice.newName + choice.extension);
    case LaunchMode::NoDrawing:
      break;
  }
  return "";
}

}  // namespace

LaunchFileTexts FormLaunchFiles(const Settings& settings, const LaunchChoice& choice) {
  LaunchFileTexts texts;
  std::string loadScript = settings.tempDir + std::string(kScriptFileName);
  texts.batchPath = settings.tempDir + std::string(kBatchFileName);

  std::string start = settings.launchPrefix + settings.acadProgram;
  bool userScript = choice.mode == LaunchMode::ExistingFile && choice.extension == ".scr";
  if (userScript) {
    start += " " + choice.name + " " + choice.name + ".scr";
  } else if (choice.mode != LaunchMode::NoDrawing) {
    start += " " + choice.name + " " + loadScript;
  }
  texts.batch = Line("@echo off") + Line(start) + Line(settings.loggerProgram + " /stop");

  if (choice.mode == LaunchMode::ExistingFile && !userScript) {
    texts.script = Line("2 " + choice.name);
  } else if (choice.mode == LaunchMode::NewDrawing) {
    std::string answer = "1 " + choice.newName;
    if (choice.hasPrototype) answer += "=" + choice.prototype;
    texts.script = Line(answer);
  } else {
    return texts;
  }
  texts.scriptPath = loadScript;
  return texts;
}

void WriteLaunchFiles(const Settings& settings, const LaunchChoice& choice) {
  LaunchFileTexts texts = FormLaunchFiles(settings, choice);
  // Resolved now, once: what the directory holds later does not change which file it is.
  std::string chosen = ChosenDosPath(choice);
  if (chosen.empty()) {
    RemoveChosenFile(settings.tempDir);
  } else {
    WriteChosenFile(settings.tempDir, dos::ToHostPath(chosen));
  }
  CreateLaunchFile(texts.batchPath, texts.batch);
  if (!texts.scriptPath.empty()) CreateLaunchFile(texts.scriptPath, texts.script);
}
