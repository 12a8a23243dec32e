#include "launcher/drawing_screen.h"

// Until the drawing selection is built, choosing a job backs out to the job list again.
void DrawingSelectionScreen() {}
