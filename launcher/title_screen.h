#pragma once
// The launcher's title screen, the background of all its later screens.
#include <cstddef>

// Clears the screen to yellow on blue inside a double frame, with the title on the top row.
void ShowTitleScreen();
// On the title screen's bottom frame, until they are booked: how many bookings of earlier
// sessions wait in the pending store (none: nothing is shown).
void ShowPendingNote(size_t waiting);
