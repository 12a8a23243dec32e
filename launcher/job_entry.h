#pragma once
// The job entry dialog and the deletion of a job, on row 20 of the job selection screen.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::string_view kJobListChanged = "Job list changed at another workstation";

// Adds a job (editMode 0) or edits record recordNumber. An added job goes to the end of the
// file; count becomes the file's new count and added is set. An edit replaces list entry
// recordNumber. Esc in any prompt writes nothing. editMode is 0 on return. True when an edit
// found its record changed at another workstation: nothing was written, the message is on
// row 23, and the caller builds its list from the file again.
bool EnterJob(int16_t& recordNumber, int16_t& count, bool& added, bool& editMode,
              std::vector<std::string>& list);

enum class DeleteOutcome { Kept, Deleted, Changed };
// Asks "Are you sure (Y/N) ?" and on Y removes record recordNumber, provided it still shows as
// its list entry (Changed, with the message on row 23, when it does not). Leaves count and the
// list as they were.
DeleteOutcome DeleteJob(int16_t recordNumber, int16_t count, const std::vector<std::string>& list);
