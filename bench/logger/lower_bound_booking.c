// The least that a booking can be as a whole process, the yardstick for korvash: check that the
// temporary directory is private or sticky, look through it once for bookings left pending by
// earlier runs (there are none here), read the session record as this user's own file
// (its owner and mode from the open descriptor), look at the log directory's file system, open
// the job log under one open-file-description lock, read its records, rewrite the one of the
// session's sub number and print the summary. With --claim, as a stop run that never books twice
// must: the record is first renamed to its claim name without replacing one, and the claim is
// deleted at the end. Plain C on the dynamic C library, as korvash must stay for a faked clock to
// reach it.
// With --site, also what korvash must do beyond the booking itself: read the configuration once,
// read the local time, take the sharing-mode locks of each open as the DOS layer does, find the
// four directories' entries (the drive roots', the program directory's, the temporary
// directory's) by one listing each and case-insensitively, and for a stop replace the claim
// with one that holds the record's images before the log is changed.
// Arguments: the host paths of the session record and of the job log, then optionally --claim
// and the host path of the claim, then optionally --site and the host path of tarvelin.cfg.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

enum { kRecord = 80, kFirstLine = 4 * kRecord, kSubAt = 41, kChunk = 819 * kRecord };

static char chunk[kChunk];

// The directory of a path, written into the buffer.
static const char* ParentOf(const char* path, char* buffer, size_t size) {
  const char* slash = strrchr(path, '/');
  size_t length = slash == NULL ? 0 : (size_t)(slash - path);
  if (length == 0 || length >= size) return "/";
  memcpy(buffer, path, length);
  buffer[length] = '\0';
  return buffer;
}

// The sharing-mode locks of one open as the DOS layer takes them: its access and sharing bytes
// near the end of the largest offset, the look for a conflicting open, the gate released.
static int ShareLocks(int fd, int write) {
  const off_t base = INT64_MAX - 7;
  struct flock locks[] = {
      {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = base, .l_len = 1},
      {.l_type = F_RDLCK, .l_whence = SEEK_SET, .l_start = base + 1, .l_len = 2},
      {.l_type = F_RDLCK, .l_whence = SEEK_SET, .l_start = base + 4, .l_len = 1},
  };
  for (int i = write ? 0 : 1; i < 3; ++i) {
    if (fcntl(fd, F_OFD_SETLK, &locks[i]) != 0) return 0;
  }
  struct flock probe = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = base + 2, .l_len = 3};
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return 0;
  struct flock gate = {.l_type = F_UNLCK, .l_whence = SEEK_SET, .l_start = base, .l_len = 1};
  return fcntl(fd, F_OFD_SETLK, &gate) == 0;
}

// Whether the directory holds an entry of the name in any case: one listing.
static int Lists(const char* directory, const char* name) {
  DIR* dir = opendir(directory);
  if (dir == NULL) return 0;
  int found = 0;
  for (struct dirent* entry; (entry = readdir(dir)) != NULL;) {
    if (strcasecmp(entry->d_name, name) == 0) found = 1;
  }
  closedir(dir);
  return found;
}

// The configuration read once under its sharing locks, the local time read, and the entries of
// the program directory, of both drive roots and (with the pending look) of the temporary
// directory found by one listing each.
static int SiteWork(const char* config, const char* log) {
  int fd = open(config, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || !ShareLocks(fd, 0)) return 0;
  char text[4096];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  if (strstr(text, "temp=") == NULL || strstr(text, "log=") == NULL) return 0;
  time_t now = time(NULL);
  struct tm local;
  if (localtime_r(&now, &local) == NULL) return 0;
  char a[4096], b[4096], c[4096], d[4096];
  const char* program = ParentOf(config, a, sizeof a);
  const char* programRoot = ParentOf(program, b, sizeof b);
  const char* logDirectory = ParentOf(log, c, sizeof c);
  const char* logRoot = ParentOf(logDirectory, d, sizeof d);
  return Lists(programRoot, strrchr(program, '/') + 1) &&
         Lists(program, strrchr(config, '/') + 1) && Lists(logRoot, strrchr(logDirectory, '/') + 1);
}

// The claim replaced whole by one that also holds the images of the record about to change:
// a new file of this user's beside it, renamed over it.
static int ClaimImages(const char* claim, const char* before, off_t at) {
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.new", claim);
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  char images[256];
  int length = snprintf(images, sizeof images, "%lld\r\n", (long long)at);
  memcpy(images + length, before, kRecord);
  memcpy(images + length + kRecord, before, kRecord);
  int whole = write(fd, images, (size_t)length + 2 * kRecord) == length + 2 * kRecord;
  close(fd);
  return whole && rename(temporary, claim) == 0;
}

static const char* claimImages;  // the claim to replace before the log changes; NULL: none

// The record of the sub number, rewritten in place; 0 when the log has none.
static int Book(int log, const char* sub) {
  for (off_t at = kFirstLine;; at += kChunk) {
    ssize_t n = pread(log, chunk, kChunk, at);
    if (n < kRecord) return 0;
    for (ssize_t i = 0; i + kRecord <= n; i += kRecord) {
      if (memcmp(chunk + i + kSubAt, sub, 3) == 0) {
        if (claimImages != NULL && !ClaimImages(claimImages, chunk + i, at + i)) return 0;
        return pwrite(log, chunk + i, kRecord, at + i) == kRecord;
      }
    }
  }
}

// Writable by other accounts only when sticky.
static int PrivateOrSticky(const char* directory) {
  struct stat dir;
  if (stat(directory, &dir) != 0) return 0;
  return (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (dir.st_mode & S_ISVTX) != 0;
}

// A regular file of this user's that no other account may write.
static int OwnFile(const struct stat* status) {
  return S_ISREG(status->st_mode) && status->st_uid == geteuid() &&
         (status->st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether the directory holds a pending booking (extension PND or PCL) or a claim left behind.
static int AnyPending(const char* directory) {
  DIR* dir = opendir(directory);
  if (dir == NULL) return 1;
  int found = 0;
  for (struct dirent* entry; (entry = readdir(dir)) != NULL;) {
    const char* dot = strrchr(entry->d_name, '.');
    if (dot != NULL && (strcmp(dot, ".PND") == 0 || strcmp(dot, ".PCL") == 0)) found = 1;
    if (strcmp(entry->d_name, "TARVELIN.CLM") == 0) found = 1;
  }
  closedir(dir);
  return found;
}

int main(int argc, char** argv) {
  const char* claim = NULL;
  const char* config = NULL;
  if (argc < 3 || argc % 2 == 0) return 2;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--claim") == 0) {
      claim = argv[i + 1];
    } else if (strcmp(argv[i], "--site") == 0) {
      config = argv[i + 1];
    } else {
      return 2;
    }
  }
  if (config != NULL && !SiteWork(config, argv[2])) return 1;
  if (config != NULL) claimImages = claim;
  char directory[4096];
  if (!PrivateOrSticky(ParentOf(argv[1], directory, sizeof directory))) return 1;
  if (AnyPending(directory)) return 1;
  if (claim != NULL && renameat2(AT_FDCWD, argv[1], AT_FDCWD, claim, RENAME_NOREPLACE) != 0) {
    return 1;
  }
  const char* recordPath = claim != NULL ? claim : argv[1];
  char record[1024];
  int fd = open(recordPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !OwnFile(&status)) return 1;
  if (config != NULL && !ShareLocks(fd, 0)) return 1;
  ssize_t n = read(fd, record, sizeof record - 1);
  if (n <= 0) return 1;
  record[n] = '\0';
  const char* sub = strstr(record, "\r\nSub#=");
  if (sub == NULL) return 1;
  sub += 7;

  // A log directory on a block device needs no look at the mount table, one on a device of
  // major 0 a look at its file system's type.
  struct stat logDir;
  const char* logDirectory = ParentOf(argv[2], directory, sizeof directory);
  if (stat(logDirectory, &logDir) != 0) return 1;
  struct statfs fs;
  if (major(logDir.st_dev) == 0 && statfs(logDirectory, &fs) != 0) return 1;
  int log = open(argv[2], O_RDWR | O_CLOEXEC);
  if (log < 0) return 1;
  struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
  int locked = config != NULL ? ShareLocks(log, 1) : fcntl(log, F_OFD_SETLK, &lock) == 0;
  if (!locked || !Book(log, sub)) return 1;
  close(log);
  if (claim != NULL && unlink(claim) != 0) return 1;
  close(fd);

  // The summary: nine lines, the rules in UTF-8 as korvash writes them.
  char rule[78 * 3 + 2];
  for (int i = 0; i < 78; ++i) memcpy(rule + 3 * i, "\xE2\x94\x80", 3);
  rule[78 * 3] = '\n';
  rule[78 * 3 + 1] = '\0';
  printf("\n%.8s.LOG updated at 12:00:00 as follows:      Thank you for using Tarvelin\n", "5000");
  printf("%s%-78s\n%s", rule, "User Name             Job#  Sub#  Time", rule);
  printf("%-20s  %-5s.%.3s   %s\n%s", "Bench User", "5000", sub, "00:00:00", rule);
  printf("\xE2\x96\xA0 Tarvelin 1.80 \xE2\x96\xA0 AutoCAD Time Recording \xE2\x96\xA0\n\n");
  return 0;
}
