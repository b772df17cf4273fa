// The progress of a long step on standard error: on a terminal one line
// redrawn in place, otherwise a line every few seconds (and the last), so
// that a log of a batch job shows it too.
#pragma once

#include <chrono>
#include <string>

class ProgressLine {
public:
    ProgressLine();
    // Shows the text now if it is time (always when `last`).
    void show(const std::string &text, bool last = false);
    // Ends a line redrawn in place before other output.
    void finish();

private:
    bool terminal;
    bool open = false;
    std::chrono::steady_clock::time_point shown;
    bool any = false;
};

// "1:02:03", "4:05", "0:07" for a number of seconds; "?" when unknown.
std::string clockText(double seconds);
