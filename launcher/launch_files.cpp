#include "launcher/launch_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/dos/dos_fs.h"
#include "util/dos/host_error.h"
#include "util/dos/shared_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Line(std::string_view text) {
  return std::string(text) + std::string(kLineEnd);
}

// A file of another user's in a shared temporary directory is replaced, never written into:
// its owner could still change it before the batch file runs.
void RemoveOtherUsersFile(std::string_view dosPath) {
  std::string host = dos::ToHostPath(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || st.st_uid == geteuid()) return;
  if (unlink(host.c_str()) != 0 && errno != ENOENT) dos::ThrowHostError(errno, host);
}

// A file created anew, held exclusively while it is written.
void CreateLaunchFile(std::string_view dosPath, std::string_view bytes) {
  RemoveOtherUsersFile(dosPath);
  dos::SharedFile file = dos::OpenShared(dosPath, dos::Access::Write, dos::Sharing::DenyReadWrite,
                                         dos::Disposition::CreateOrTruncate);
  file.WriteAt(0, bytes);
  file.Close();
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
  CreateLaunchFile(texts.batchPath, texts.batch);
  if (!texts.scriptPath.empty()) CreateLaunchFile(texts.scriptPath, texts.script);
}
