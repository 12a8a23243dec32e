#pragma once
// The launcher's title screen, the background of all its later screens.

// Clears the screen to yellow on blue inside a double frame, with the title on the top row.
void ShowTitleScreen();
