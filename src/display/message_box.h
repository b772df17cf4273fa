// A modal message box with one OK button, on the desktop's GTK.
#pragma once

constexpr int MESSAGE_PLAIN = 0;
constexpr int MESSAGE_ERROR = 1;

// Shows text under the given caption, with an error icon for MESSAGE_ERROR,
// and returns once the user has dismissed it. Without a display to show it
// on, writes the caption and text to standard error and returns at once.
void messageBox(const char *text, const char *caption, int icon);
