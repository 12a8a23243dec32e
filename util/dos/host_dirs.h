#pragma once
// What this process has found out about host directories, so that a lookup asks the kernel
// about a name once: the names a directory holds, whether an entry exists and its own status,
// what a directory is. A short run (the logger) trusts what it found for the rest of the run:
// only its own changes, which the DOS layer reports here, and a reload of the drive map make it
// look again; code that changes a directory by host calls of its own reports them too. Every
// other program (the launcher, the runner, the site tool) checks a kept listing against the
// directory's change time before each use and keeps only listings of directories unchanged for
// two seconds.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace dos {

// Called at the start of a short run: from then on what was found is trusted.
void TrustHostDirsForRun();
// Whether TrustHostDirsForRun was called.
bool HostDirsTrusted();
// The names of hostDir's entries but "." and ".."; nullptr with errno set when it cannot be
// read.
std::shared_ptr<const std::vector<std::string>> HostNamesForLookup(const std::string& hostDir);
// Whether an entry stands at a host path, a link itself counted (lstat).
bool HostEntryExists(const std::string& hostPath);
// lstat of a host path; 0 or the host error (errno).
int LstatHostPath(const std::string& hostPath, struct stat& status);
// stat of a host path, links followed; 0 or the host error (errno).
int StatHostPath(const std::string& hostPath, struct stat& status);
// This process has changed the entry at hostPath, and cannot tell what stands there now:
// what was kept of it, of what lies beneath it and of its directory's names is dropped.
void ForgetHostEntry(const std::string& hostPath);
// The same when this process has just made (exists) or removed the entry at hostPath.
void NoteHostEntry(const std::string& hostPath, bool exists);
// Everything kept is dropped (the drive map reloaded, another program run meanwhile).
void ForgetHostDirs();

}  // namespace dos
