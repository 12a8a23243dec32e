/*
 * Compares what the settings name with what is on disk and puts each mismatch into words.
 * SiteFileWarnings runs three passes that append to one list: drives, then shared directories,
 * then the user directory and file. The later passes skip paths on unmapped drives, because
 * CheckDrives has already named those. Who ought to be able to write is not configured anywhere
 * here but derived by WritersOf from the job directory's mode, and the other shared directories
 * are measured against that. Nothing on disk is changed.
 */
#include "site/site_check_files.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "files/job_file.h"
#include "shared/text_file.h"
#include "util/dos/dos_state.h"
#include "util/dos/mount_check.h"
#include "util/dos/paths.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

struct NamedDirectory {
  std::string_view key;  // empty for a job of the job file
  std::string what;      // "log=f:\logs\", "job 123.2"
  std::string dosPath;
};

// The directory without its closing backslash, as the programs check it (c:\ as it stands).
std::string DirectoryPath(const std::string& value) {
  return value.size() > 3 && value.back() == '\\' ? value.substr(0, value.size() - 1) : value;
}

// Gives F for both f:\logs and F:\logs, and a null character for an empty or driveless path, which
// callers take as nothing to check.
char DriveOf(const std::string& dosPath) {
  return dosPath.size() >= 2 && dosPath[1] == ':' ? UpperAsciiChar(dosPath[0]) : '\0';
}

// T: is each user's own, mapped by the session runner; a path without a drive is relative.
bool OnSiteDrive(const std::string& dosPath) {
  char drive = DriveOf(dosPath);
  return drive != '\0' && drive != 'T' && dos::FindDrive(drive) != nullptr;
}

// A path whose lookup fails counts as absent, so one bad directory does not end the whole check.
std::optional<dos::HostEntry> EntryOf(const std::string& dosPath) {
  try {
    return dos::FindHostEntry(dosPath);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::string ModeText(mode_t mode) {
  char text[8];
  // The mask drops the file type bits, so a directory's 042770 is shown as 2770, and a plain 0755
  // keeps its leading zero.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string GroupName(gid_t group) {
  struct group entry, *found = nullptr;
  char buffer[4096];
  // Without an entry, or with one too large for the buffer, found is null and the number is shown
  // instead. The name lies in the local buffer, so it has to be copied into the returned string.
  getgrgid_r(group, &entry, buffer, sizeof buffer, &found);
  return found ? found->gr_name : std::to_string(group);
}

std::string AccountName(uid_t account) {
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  getpwuid_r(account, &entry, buffer, sizeof buffer, &found);
  return found ? found->pw_name : std::to_string(account);
}

// The site's writers, from the job directory: its group where that may write it, else its
// owner.
struct Writers {
  bool group;
  gid_t gid;
  uid_t uid;
};

// The group's write bit on the job directory decides: 2770 makes its group the writers, 0755 its
// owner alone. There is no answer when job is empty, lies on no drive of the site or cannot be
// found.
std::optional<Writers> WritersOf(const Settings& settings) {
  if (settings.jobDir.empty() || !OnSiteDrive(settings.jobDir)) return std::nullopt;
  std::optional<dos::HostEntry> job = EntryOf(DirectoryPath(settings.jobDir));
  if (!job) return std::nullopt;
  const struct stat& status = job->status;
  return Writers{(status.st_mode & S_IWGRP) != 0, status.st_gid, status.st_uid};
}

// True only when all the bits are set; write permission without search permission is not enough.
bool HasBits(mode_t mode, mode_t bits) {
  return (mode & bits) == bits;
}

// Writing into a directory takes the right to enter it as well.
bool MayWrite(const struct stat& status, const Writers& writers) {
  if (HasBits(status.st_mode, S_IWOTH | S_IXOTH)) return true;
  // With group 50 as the writers, a directory of group 50 passes with mode 2770 and fails with
  // 2750, which lacks the group's write bit. A directory of another group fails even with 2770,
  // unless others may write it.
  return writers.group ? status.st_gid == writers.gid && HasBits(status.st_mode, S_IWGRP | S_IXGRP)
                       : status.st_uid == writers.uid && HasBits(status.st_mode, S_IWUSR | S_IXUSR);
}

std::string WritersText(const Writers& writers) {
  return writers.group ? "the group " + GroupName(writers.gid)
                       : "the account " + AccountName(writers.uid) + " alone";
}

// The jobs of the job file, each with its directory; a missing job file has none.
std::vector<NamedDirectory> JobDirectories(const Settings& settings) {
  std::vector<NamedDirectory> jobs;
  if (settings.jobFile.empty()) return jobs;
  std::string text;
  try {
    text = ReadTextFile(settings.jobFile, dos::Sharing::DenyNone);
  } catch (const RunError&) {
    // An unreadable job file is treated like a missing one, so the directories from the settings
    // are still checked.
    return jobs;
  }
  // The file is a run of fixed-size records without separators, so the position moves by a whole
  // record. substr cuts the last slice short if the file ends within a record.
  for (size_t at = 0; at < text.size(); at += kJobRecordBytes) {
    JobRecord job = ParseJobRecord(std::string_view(text).substr(at, kJobRecordBytes));
    std::string path = STRIP2(job.jobPath);
    // A record without a path names no directory and would only bring a false warning.
    if (path.empty()) continue;
    jobs.push_back({"", "job " + STRIP2(job.jobNumber) + "." + STRIP2(job.subNumber), path});
  }
  return jobs;
}

std::vector<NamedDirectory> SharedDirectories(const Settings& settings) {
  std::vector<NamedDirectory> shared;
  if (!settings.jobDir.empty())
    shared.push_back({"job", "job=" + settings.jobDir, DirectoryPath(settings.jobDir)});
  if (!settings.logDir.empty())
    shared.push_back({"log", "log=" + settings.logDir, DirectoryPath(settings.logDir)});
  for (NamedDirectory& job : JobDirectories(settings)) shared.push_back(std::move(job));
  return shared;
}

void CheckDrives(const Settings& settings, std::vector<SiteFileWarning>& warnings) {
  const char* drives = std::getenv("TARVELIN_DRIVES");
  // Empty settings may stay in this list: they have no drive letter, so the loop passes over them.
  std::vector<NamedDirectory> named = {{"temp", "temp=" + settings.tempDir, settings.tempDir},
                                       {"acadexe", "acadexe=" + settings.acadDir, settings.acadDir},
                                       {"userid", "userid=" + settings.userDir, settings.userDir},
                                       {"log", "log=" + settings.logDir, settings.logDir},
                                       {"job", "job=" + settings.jobDir, settings.jobDir}};
  for (NamedDirectory& job : JobDirectories(settings)) named.push_back(std::move(job));
  for (const NamedDirectory& directory : named) {
    char drive = DriveOf(directory.dosPath);
    // Each setting or job on an unmapped drive gets its own warning, so that each can point at its
    // own line. T: is left out because it is mapped per user, not by the site.
    if (drive == '\0' || drive == 'T' || dos::FindDrive(drive) != nullptr) continue;
    warnings.push_back({directory.key, directory.what + ": drive " + std::string(1, drive) +
                                           ": is not in the site's drives (" +
                                           (drives ? drives : "") + ")"});
  }
}

void CheckShared(const Settings& settings, std::vector<SiteFileWarning>& warnings) {
  // Without known writers the permission test is skipped, but existence, file type and locking are
  // still checked.
  std::optional<Writers> writers = WritersOf(settings);
  std::vector<std::string> locked;
  for (const NamedDirectory& directory : SharedDirectories(settings)) {
    if (!OnSiteDrive(directory.dosPath)) continue;
    std::optional<dos::HostEntry> entry = EntryOf(directory.dosPath);
    if (!entry) {
      // The settings' own reading names a missing job or log directory.
      if (directory.key.empty()) {
        warnings.push_back({"", directory.what + ": its directory " + directory.dosPath + " (" +
                                    dos::ToHostPath(directory.dosPath, true) + ") does not exist"});
      }
      continue;
    }
    if (!S_ISDIR(entry->status.st_mode)) {
      warnings.push_back({directory.key, directory.what + ": " + entry->path + " is no directory"});
      continue;
    }
    // Collected before the permission test, so a directory that the writers cannot write still
    // takes part in the lock check below. Missing entries and plain files never get here.
    locked.push_back(directory.dosPath);
    if (writers && !MayWrite(entry->status, *writers)) {
      warnings.push_back({directory.key, directory.what + ": " + entry->path +
                                             " cannot be written by " + WritersText(*writers) +
                                             " (mode " + ModeText(entry->status.st_mode) + ", " +
                                             AccountName(entry->status.st_uid) + ":" +
                                             GroupName(entry->status.st_gid) + ")"});
    }
  }
  // Asked once for all the directories together, and the answer carries no key, so its warning
  // names no line of the configuration.
  std::optional<std::string> refusal = dos::SharedLockRefusal(locked, settings.trustedDrives);
  if (refusal) warnings.push_back({"", *refusal});
}

void CheckUserFile(const Settings& settings, std::vector<SiteFileWarning>& warnings) {
  if (!settings.securityOn || settings.userDir.empty() || !OnSiteDrive(settings.userDir)) return;
  // The directory matters as much as the file: whoever may write a directory can usually replace a
  // file in it, whatever the file's own mode.
  for (const std::string& dosPath : {DirectoryPath(settings.userDir), settings.userFile}) {
    std::optional<dos::HostEntry> entry = EntryOf(dosPath);
    // Looks at the write bits of group and others only, so 2750 passes and 2770 is warned about. A
    // missing entry is passed over here.
    if (!entry || (entry->status.st_mode & (S_IWGRP | S_IWOTH)) == 0) continue;
    warnings.push_back({"userid", dosPath + ": " + entry->path +
                                      " may be written by others than its owner " +
                                      AccountName(entry->status.st_uid) + " (mode " +
                                      ModeText(entry->status.st_mode) + ", group " +
                                      GroupName(entry->status.st_gid) + ")"});
  }
}

}  // namespace

std::vector<SiteFileWarning> SiteFileWarnings(const Settings& settings) {
  std::vector<SiteFileWarning> warnings;
  CheckDrives(settings, warnings);
  CheckShared(settings, warnings);
  CheckUserFile(settings, warnings);
  return warnings;
}

// Uses the same rule as the permission warnings, so the summary and the warnings name the same
// writers.
std::string SiteWriters(const Settings& settings) {
  std::optional<Writers> writers = WritersOf(settings);
  return writers ? WritersText(*writers) : "(no job directory)";
}
