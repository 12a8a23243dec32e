#pragma once
// Pieces that the launcher's screens share: a framed window opened and closed over one
// rectangle, the prompt and input field of a dialog, and the Y/N question.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "util/pc_colors.h"

// The inner area of a window; its frame lies one cell outside.
struct WindowRect {
  int16_t top, left, bottom, right;
};

// A double frame in yellow on black, without grow, shadow or title.
void OpenWindow(const WindowRect& area);
// A blank frame over the same rectangle, repainting the window's whole area in fg on bg.
void CloseWindow(const WindowRect& area, int16_t fg, int16_t bg);

// Blanks columns left..right of row (keeping the attribute already there) and prints the
// prompt from col in white on black.
void ShowPrompt(int16_t row, int16_t col, int16_t left, int16_t right, std::string_view prompt);
// Paints text padded to width in white on blue at (row, col) and edits it there (echoing "#"
// when masked); the colour is white on black afterwards. False when the user pressed Esc.
bool InputField(int16_t row, int16_t col, int16_t width, std::string& text, bool masked = false);

// From (row, col) with the cursor hidden, on black: the parts alternately in white (the keys:
// the first, third, ...) and in yellow. An empty first part starts the line in yellow.
void PrintKeyLine(int16_t row, int16_t col, std::initializer_list<std::string_view> parts);
// From (row, col) with the cursor hidden, on black: words and " of " in yellow, entry and count
// right-aligned in three columns in light cyan ("Job entry   2 of  25"). The colour is light
// grey on black afterwards.
void PrintEntryStatus(int16_t row, int16_t col, std::string_view words, int16_t entry,
                      int16_t count);

// Prints before in yellow, "Y" and "N" in white with "/" between them in yellow, and after in
// yellow, all on black, from the cursor on.
void PrintYesNo(std::string_view before, std::string_view after);
// Waits for Y or N in either case, ignoring every other key; true for Y.
bool AnswerYes();
// "Are you sure (Y/N) ?" from row 20, column 32, on the row blanked from blankCol for
// blankWidth columns in yellow on black; true when the answer was Y.
bool ConfirmDelete(int16_t blankCol, int16_t blankWidth);

// A message on the message line: row 23 from column 20 in blinking light red on blue.
void ShowRowMessage(std::string_view message);

// Where a cause line (shared/failure_message.h: the DOS path, the host path and the cause) goes
// under a message: one row from column left to right.
struct CauseLine {
  int16_t row, left, right;
};
// The job list, the job entry dialog and the user editor: below the window's frame.
inline constexpr CauseLine kListCauseLine{22, 5, 76};
// Prints the cause over the span in white on blue, cut at its start when longer; an empty
// cause blanks the span.
void ShowCauseLine(const CauseLine& place, std::string_view cause);
