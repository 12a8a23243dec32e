#pragma once
// The drawing selection in the chosen job's directory. Returns when the user backs out of it;
// a drawing chosen ends the launcher inside it.
void DrawingSelectionScreen();
