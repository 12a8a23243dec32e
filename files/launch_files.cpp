#include "files/launch_files.h"

#include "files/launch_files_chosen.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/strings.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Line(std::string_view text) {
  return std::string(text) + std::string(kLineEnd);
}

// "%" is a DOS name character ("A%B.DWG", a drawing "50%") but starts a variable in a batch
// file: written "%%", as DOS batch files escape it, it reaches the program as one "%".
std::string BatchLine(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return Line(escaped);
}

// The chosen file's DOS path, in upper case as a new drawing gets its name; empty for none.
std::string ChosenDosPath(const LaunchChoice& choice) {
  switch (choice.mode) {
    case LaunchMode::ExistingFile:
      return UpperAscii(choice.name + choice.extension);
    case LaunchMode::NewDrawing:
      return UpperAscii(choice.newName + choice.extension);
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
  texts.batch = Line("@echo off") + BatchLine(start) + BatchLine(settings.loggerProgram + " /stop");

  if (choice.mode == LaunchMode::ExistingFile && !userScript) {
    // A drawing of another extension than new drawings get says which file it is.
    bool usual = choice.extension == settings.drawingExtensions.front();
    texts.script = Line("2 " + choice.name + (usual ? "" : choice.extension));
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
  // Resolved now, once: what the directory holds later does not change which file it is. A
  // listed entry was resolved when the user chose it.
  std::string chosen = ChosenDosPath(choice);
  if (!choice.listed.hostPath.empty()) {
    WriteChosenFile(settings.tempDir, choice.listed);
  } else if (chosen.empty()) {
    RemoveChosenFile(settings.tempDir);
  } else {
    WriteChosenFile(settings.tempDir, {dos::ToHostPath(chosen), std::nullopt});
  }
  // The launch files are read at once and written anew for every session, so unlike the session
  // record they need not survive a crash.
  dos::WriteOwnFile(texts.batchPath, texts.batch, false);
  if (!texts.scriptPath.empty()) dos::WriteOwnFile(texts.scriptPath, texts.script, false);
}
