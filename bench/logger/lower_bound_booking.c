// The least that a booking can be as a whole process, the yardstick for korvash: read the
// session record, open the job log under one open-file-description lock, read its records,
// rewrite the one of the session's sub number and print the summary. Plain C on the dynamic C
// library, as korvash must stay for a faked clock to reach it.
// Arguments: the host paths of the session record and of the job log, and --delete to delete
// the session record at the end as a stop run does.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRecord = 80, kFirstLine = 4 * kRecord, kSubAt = 41, kChunk = 819 * kRecord };

static char chunk[kChunk];

// The record of the sub number, rewritten in place; 0 when the log has none.
static int Book(int log, const char* sub) {
  for (off_t at = kFirstLine;; at += kChunk) {
    ssize_t n = pread(log, chunk, kChunk, at);
    if (n < kRecord) return 0;
    for (ssize_t i = 0; i + kRecord <= n; i += kRecord) {
      if (memcmp(chunk + i + kSubAt, sub, 3) == 0) {
        return pwrite(log, chunk + i, kRecord, at + i) == kRecord;
      }
    }
  }
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return 2;
  char record[1024];
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  ssize_t n = read(fd, record, sizeof record - 1);
  close(fd);
  if (n <= 0) return 1;
  record[n] = '\0';
  const char* sub = strstr(record, "\r\nSub#=");
  if (sub == NULL) return 1;
  sub += 7;

  int log = open(argv[2], O_RDWR | O_CLOEXEC);
  if (log < 0) return 1;
  struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
  if (fcntl(log, F_OFD_SETLK, &lock) != 0 || !Book(log, sub)) return 1;
  close(log);
  if (argc == 4 && strcmp(argv[3], "--delete") == 0 && unlink(argv[1]) != 0) return 1;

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
