// --window: the frames go to a real SDL window through the viewer's
// display code, so showing them is part of every frame's time.
#pragma once

// Opens the MAXX x MAXY window; on a display failure the process ends as
// the viewer's does.
void openWindow();

// Between frames: true once the user has asked the window to close.
// Always false without a window.
bool windowClosed();
