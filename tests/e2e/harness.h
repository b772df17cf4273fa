// Driving the real viewer from outside: a private Xvfb per test, the
// viewer as a child process, real input through XTest, and the caption and
// pixels read back from the X server. Every wait has a deadline, and every
// process started here is ended by its PID.
#pragma once

#include "launcher.h"
#include "scalar_model.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib's own names, without its macros (which collide with GoogleTest's).
typedef struct _XDisplay Display;
typedef unsigned long Window;

// An Xvfb of its own on a free display, with a client connection to it.
struct XServer {
    pid_t pid = -1;
    int number = -1;
    Display *display = nullptr;

    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    bool ok() const { return display != nullptr; }
    std::string name() const { return ":" + std::to_string(number); }
};

// The viewer binary running on a given display, its output in files.
struct Viewer {
    pid_t pid = -1;
    int status = -1; // exit status once exited, 128 + the signal once ended by one, -1 while running or killed

    // extraEnv entries are NAME=value, added to or replacing the inherited ones.
    // `folder`: the working folder, empty for the test's own.
    Viewer(const std::string &display, const std::vector<std::string> &arguments,
           const std::vector<std::string> &extraEnv = {}, const std::string &folder = "");
    Viewer(const Viewer &) = delete;
    Viewer &operator=(const Viewer &) = delete;

    bool running();
    // Waits for the process to end; false (process still there) at the deadline.
    bool waitExit(double seconds);
    void kill();
    // Threads of the running process (0 once it has gone).
    int threads() const;
    // Resident memory in KiB, from /proc.
    long residentKiB() const;
    // A numeric field of /proc/PID/status, 0 when absent.
    long statusField(const char *field) const;
    std::string out();
    std::string err() const;

private:
    Child child_;
};

// Top-level windows that are mapped, and a wait for one with this caption.
std::vector<Window> mappedWindows(Display *display);
std::string caption(Display *display, Window window);
Window waitForWindow(Display *display, const std::string &title, double seconds);
// The viewer's window: the mapped top-level one not titled as the report.
Window waitForViewerWindow(Display *display, double seconds);
bool isMapped(Display *display, Window window);
void windowGeometry(Display *display, Window window, int *x, int *y, int *width, int *height);

// The window's pixels as 0xRRGGBB, row by row.
std::vector<uint32_t> capture(Display *display, Window window);

// Real input. Coordinates are relative to the window's top-left corner.
void movePointer(Display *display, Window window, int x, int y);
void setButton(Display *display, unsigned button, bool down);
void setKey(Display *display, unsigned long keysym, bool down);
// Resizes the window as a window manager would.
void resizeWindow(Display *display, Window window, int width, int height);
// The window manager's close request: a WM_DELETE_WINDOW client message.
void requestClose(Display *display, Window window);
// Gives the window the keyboard focus.
void focus(Display *display, Window window);
// Presses Return on the report box until the viewer has exited.
bool dismissReport(Display *display, Window box, Viewer *viewer);

// Starts listening for windows being mapped on the screen, and tells
// whether any was mapped since.
void watchForMaps(Display *display);
bool sawMap(Display *display);

// Palette colour (0xRRGGBB) of an escape count, from the colour table.
uint32_t paletteColour(int count);

using View = ModelView;
inline View startViewFor(int width, int height)
{
    return modelStartView(width, height);
}
// One step of 1 % towards (direction 1) or away from (direction -1) the
// point under the cursor (x, y) of a width x height window.
inline View zoomStep(View v, int width, int height, int x, int y, double direction)
{
    return modelZoom(v, width, height, x, y, direction);
}
// Precision the viewer uses for a view: double once narrower than 2e-5.
int precisionOf(const View &v);
// The picture the viewer must show for the view, as palette colours.
std::vector<uint32_t> expectedPicture(int width, int height, const View &v);

// Number of differing pixels, and where the first difference is.
size_t countDifferences(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width,
                        std::string *first);
