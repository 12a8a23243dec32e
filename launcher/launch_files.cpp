/*
 * Turns a launch choice into the text of a batch file and, for some modes, of a script, then
 * writes them out. FormLaunchFiles touches no file; WriteLaunchFiles does the writing and reads an
 * empty scriptPath as "no script".
 */
#include "launcher/launch_files.h"

#include "shared/text_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Line(std::string_view text) {
  return std::string(text) + std::string(kLineEnd);
}

}  // namespace

LaunchFileTexts FormLaunchFiles(const Settings& settings, const LaunchChoice& choice) {
  LaunchFileTexts texts;
  std::string loadScript = settings.tempDir + std::string(kScriptFileName);
  texts.batchPath = settings.tempDir + std::string(kBatchFileName);

  std::string start = settings.launchPrefix + settings.acadProgram;
  // The extension must match exactly, in lower case. Such a script is passed to the program
  // itself, so none is formed here.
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
    // With newName PLAN and prototype BASE the line is "1 PLAN=BASE"; without a prototype it is "1
    // PLAN".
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
  CreateWholeFile(texts.batchPath, texts.batch, kOwnFileMode);
  if (!texts.scriptPath.empty()) CreateWholeFile(texts.scriptPath, texts.script, kOwnFileMode);
}
