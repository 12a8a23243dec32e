#pragma once
// A session record left behind by a session whose runner never got to the logger (the machine
// went down, the runner was killed): before a new session can replace it, it is moved into the
// pending store as "ended unseen" and booked like any pending entry, up to the last time its
// runner saw it alive (files/heartbeat.h). A record that is still alive is left alone.
#include <optional>
#include <string>

#include "files/heartbeat.h"
#include "files/settings.h"

// What keeps a new session from starting: a session of this user's that is still running.
struct LiveSession {
  std::string host;
  std::string since;     // its starting time, "hh:mm"
  std::string lastSeen;  // "hh:mm"
};

// The line that the launcher ends with.
std::string LiveSessionLine(const LiveSession& live);

// A record counts as alive while the heartbeat's lock is held by another, or, where the
// temporary directory's locks cannot be trusted, while its heartbeat is recent. One that is not
// alive is moved by one rename, so that of two runs only one moves it. held is the caller's own
// lock (a session runner's), else it is taken here, waiting a moment for a run that moves the
// record meanwhile. Gives the live session that stands in the way, or nullopt.
std::optional<LiveSession> MoveLeftBehindRecord(const Settings& settings, const OwnLock* held);
