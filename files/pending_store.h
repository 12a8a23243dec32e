#pragma once
// The pending bookings: sessions that a stop or lunch run could not book, kept beside the
// session record in the temporary directory, one file of this user's own per session, until a
// later run books them. A file is claimed by renaming it before it is booked and deleted once
// the booking stands, so that two runs never book it both; a claimed file that a killed run left
// behind may or may not be booked ("unconfirmed") and is only listed, never booked again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"

// One pending booking: the session record's bytes as it was read, how it ended and when.
struct PendingBooking {
  std::string record;   // the eight lines of the session record
  bool lunch = false;   // a lunch run's span; otherwise the stop of the session
  std::string endDate;  // "yyyy-mm-dd", empty when not known (a killed claim)
  std::string endTime;  // "hh:mm:ss", empty when not known
};

// The file's bytes: the record's eight lines, then how and when it ended.
std::string FormPendingBooking(const PendingBooking& booking);
// The booking of a file's bytes; a session record alone (a claim that a run left behind) gives
// one without its end. Throws RunError for fewer than eight lines, and for an end on a date
// that the calendar does not have (the error's detail says so).
PendingBooking ParsePendingBooking(std::string_view bytes);

struct PendingFile {
  std::string dosPath;
  bool unconfirmed = false;
};
struct PendingStore {
  std::vector<PendingFile> files;  // in the order of their names
  bool claimLeft = false;          // a claim of the session record stands beside them
};
// The pending and unconfirmed files in tempDir (a DOS directory ending in a backslash), found
// in one directory search.
PendingStore FindPendingStore(std::string_view tempDir);
inline std::vector<PendingFile> ListPendingFiles(std::string_view tempDir) {
  return FindPendingStore(tempDir).files;
}
// A name in tempDir with the extension that no file has yet.
std::string FreshPendingName(std::string_view tempDir, std::string_view extension);
// The same file's name with the other extension.
std::string WithExtension(std::string_view dosPath, std::string_view extension);
