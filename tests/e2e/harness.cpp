/*
 * Runs the viewer on a private virtual X server, acts on it as a user would and reads back what it
 * shows. The server and the connection to it come first, then the viewer is started with that
 * display's name, and its window is found by its caption. Input goes through XTest, and each call
 * that sends some ends in XSync: the server has handled it on return, but the viewer may not have,
 * so its effect has to be polled for. Captured pixels and the expected colours share the form
 * 0xRRGGBB, so whole pictures compare directly.
 */
#include "harness.h"

#include "scalar_model.h"

#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Windows come and go while the tests look at them; a request about one
// that has just gone is not a failure of the test.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Waits for a child with a deadline; true and its status once it ended.
bool reap(pid_t pid, double seconds, int *status)
{
    return pollUntil(seconds, [&] { return waitpid(pid, status, WNOHANG) == pid; });
}

// Asks first, then forces: after SIGTERM the process has 5 seconds, then comes SIGKILL, which it
// cannot ignore, so the last wait needs no deadline.
void endProcess(pid_t pid)
{
    int status;
    ::kill(pid, SIGTERM);
    if (!reap(pid, 5.0, &status)) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// Reads the display number Xvfb writes once it accepts connections.
int readDisplayNumber(int fd, double seconds)
{
    std::string text;
    const auto deadline = deadlineAfter(seconds);
    // Short polls of 50 ms let the deadline be checked while nothing arrives. The number ends at
    // the newline, so "99" and a newline give 99; -1 stands for a timeout, an empty line or a pipe
    // closed because the server ended.
    while (Clock::now() < deadline) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            return -1;
        if (c == '\n')
            return text.empty() ? -1 : std::atoi(text.c_str());
        text += c;
    }
    return -1;
}

int shiftOf(unsigned long mask)
{
    int shift = 0;
    // Counts the zero bits below the mask: 0xff0000 gives 16. The test for 0 keeps an empty mask
    // from looping forever.
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

} // namespace

XServer::XServer()
{
    XSetErrorHandler(ignoreXErrors);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        // Has the kernel kill the server if the test process dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = dup(fds[1]); // without close-on-exec
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fdText = std::to_string(fd);
        // With -displayfd the server picks a free display number itself and writes it to the
        // descriptor, so tests running side by side do not claim the same one.
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
               "-noreset", "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end has to go first; while it is open, reading would never
    // see the end of the pipe when Xvfb fails to start.
    close(fds[1]);
    if (pid > 0)
        number = readDisplayNumber(fds[0], 30.0);
    close(fds[0]);
    if (number < 0)
        return;
    const std::string n = name();
    pollUntil(10.0, [&] { return (display = XOpenDisplay(n.c_str())) != nullptr; });
}

XServer::~XServer()
{
    // The connection goes before the server: by default Xlib ends the whole process when it uses a
    // connection whose server has gone.
    if (display != nullptr)
        XCloseDisplay(display);
    if (pid > 0)
        endProcess(pid);
}

static Launch viewerLaunch(const std::string &display, const std::vector<std::string> &arguments,
                           const std::vector<std::string> &extraEnv, const std::string &folder)
{
    // Two threads that sleep when idle: the tests run side by side with
    // others, and a team as large as the machine in each would only fight.
    Launch launch;
    launch.program = MANDEL_BINARY;
    launch.args = arguments;
    launch.env = {"DISPLAY=" + display, "OMP_NUM_THREADS=2", "OMP_WAIT_POLICY=passive", "NO_AT_BRIDGE=1"};
    launch.env.insert(launch.env.end(), extraEnv.begin(), extraEnv.end());
    launch.folder = folder;
    return launch;
}

Viewer::Viewer(const std::string &display, const std::vector<std::string> &arguments,
               const std::vector<std::string> &extraEnv, const std::string &folder)
    : child_(viewerLaunch(display, arguments, extraEnv, folder))
{
    pid = child_.pid;
}

bool Viewer::running()
{
    const bool on = child_.running();
    // An end by signal is turned into 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    // While the viewer runs, `status` is left as it was.
    if (child_.exited)
        status = child_.status;
    else if (child_.signaled)
        status = 128 + child_.endSignal;
    return on;
}

bool Viewer::waitExit(double seconds)
{
    return pollUntil(seconds, [&] { return !running(); });
}

void Viewer::kill()
{
    child_.kill();
    pid = -1;
}

long Viewer::statusField(const char *field) const
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The colon makes the name match a whole field. For "VmRSS:   5120 kB" atol skips the blanks
    // and stops before the unit, giving 5120. A process that has gone or a field not listed gives
    // 0.
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

int Viewer::threads() const
{
    return static_cast<int>(statusField("Threads"));
}

long Viewer::residentKiB() const
{
    return statusField("VmRSS");
}

bool dismissReport(Display *display, Window box, Viewer *viewer)
{
    // Return dismisses the box once it has the focus; try again until the
    // process has gone, in case the first press came too early.
    int wx, wy, ww, wh;
    windowGeometry(display, box, &wx, &wy, &ww, &wh);
    movePointer(display, box, ww / 2, wh / 4);
    return pollUntil(30.0, [&] {
        focus(display, box);
        setKey(display, XK_Return, true);
        setKey(display, XK_Return, false);
        return viewer->waitExit(0.5);
    });
}

std::string Viewer::out()
{
    return child_.out();
}

std::string Viewer::err() const
{
    return child_.err();
}

std::vector<Window> mappedWindows(Display *display)
{
    std::vector<Window> result;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return result;
    for (unsigned k = 0; k < count; k++)
        if (isMapped(display, children[k]))
            result.push_back(children[k]);
    if (children != nullptr)
        XFree(children);
    return result;
}

std::string caption(Display *display, Window window)
{
    char *name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

Window waitForWindow(Display *display, const std::string &title, double seconds)
{
    // XQueryTree lists the lowest window first, and later matches overwrite earlier ones, so the
    // topmost match is returned; 0 means none came in time.
    Window found = 0;
    pollUntil(seconds, [&] {
        for (Window w : mappedWindows(display))
            if (caption(display, w) == title)
                found = w;
        return found != 0;
    });
    return found;
}

Window waitForViewerWindow(Display *display, double seconds)
{
    Window found = 0;
    pollUntil(seconds, [&] {
        for (Window w : mappedWindows(display)) {
            const std::string c = caption(display, w);
            if (!c.empty() && c != "Speed of rendering")
                found = w;
        }
        return found != 0;
    });
    return found;
}

bool isMapped(Display *display, Window window)
{
    XWindowAttributes a;
    return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
}

void windowGeometry(Display *display, Window window, int *x, int *y, int *width, int *height)
{
    // Zeroed, so that a window that has gone reports 0 by 0, which capture turns into an empty
    // picture.
    XWindowAttributes a = {};
    XGetWindowAttributes(display, window, &a);
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = a.width;
    *height = a.height;
}

std::vector<uint32_t> capture(Display *display, Window window)
{
    int x, y, width, height;
    windowGeometry(display, window, &x, &y, &width, &height);
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    // The window can go or shrink after its size was read; the server then refuses the request,
    // and a null image becomes an empty picture, which polling callers take as not yet equal.
    XImage *image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    pixels.resize(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            const unsigned long p = XGetPixel(image, i, j);
            const uint32_t r = (p & image->red_mask) >> rs;
            const uint32_t g = (p & image->green_mask) >> gs;
            const uint32_t b = (p & image->blue_mask) >> bs;
            pixels[static_cast<size_t>(j) * width + i] = r << 16 | g << 8 | b;
        }
    XDestroyImage(image);
    return pixels;
}

void movePointer(Display *display, Window window, int x, int y)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XSync(display, False);
}

void setButton(Display *display, unsigned button, bool down)
{
    XTestFakeButtonEvent(display, button, down, CurrentTime);
    XSync(display, False);
}

void setKey(Display *display, unsigned long keysym, bool down)
{
    // Only the key that carries the symbol is pressed, without Shift even if the symbol needs it;
    // callers press modifiers themselves.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, CurrentTime);
    XSync(display, False);
}

void resizeWindow(Display *display, Window window, int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void requestClose(Display *display, Window window)
{
    // This is the message a window manager sends for its close button. The window is not destroyed
    // from here: the program receives a request and can quit in its own way.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void focus(Display *display, Window window)
{
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

void watchForMaps(Display *display)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

bool sawMap(Display *display)
{
    // XSync brings in the events already sent, and the loop then empties the queue, so a map is
    // reported by one call only. watchForMaps has to come first, or the server sends no such
    // events.
    XSync(display, False);
    bool mapped = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        mapped |= event.type == MapNotify;
    }
    return mapped;
}

uint32_t paletteColour(int count)
{
    const int slot = count % 128; // the upper half repeats the lower
    // Eight bands of 16 steps: count 40 is slot 40, band 2, step 8, so blue is 128 and the colour
    // 0x000080.
    const int band = slot / 16, k = slot % 16;
    const uint32_t up = 16 * k;
    // Rises to 128 at step 8 and falls again: step 12 gives 64.
    const uint32_t ramp = k <= 8 ? 16 * k : 16 * (16 - k);
    uint32_t r = 0, g = 0, b = 0;
    switch (band) {
    // The remainder turns 256 at step 0 into 0; 256 would not fit the blue byte and would spill
    // into green.
    case 0: r = up; b = (256 - up) % 256; break;
    case 1: g = up; break;
    case 2: b = up; break;
    case 3: r = g = up; break;
    case 4: g = b = up; break;
    case 5: r = b = up; break;
    case 6: r = g = b = up; break;
    default: r = g = b = ramp; break;
    }
    return r << 16 | g << 8 | b;
}

int precisionOf(const View &v)
{
    return v.xru - v.xld < 2e-5 ? 1 : 0;
}

std::vector<uint32_t> expectedPicture(int width, int height, const View &v)
{
    const ModelFrame model = modelFrame(width, height, precisionOf(v), v.xld, v.yld, v.xru, v.yru);
    std::vector<uint32_t> picture(model.pixels.size());
    for (size_t k = 0; k < picture.size(); k++)
        picture[k] = paletteColour(model.pixels[k]);
    return picture;
}

size_t countDifferences(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width,
                        std::string *first)
{
    // Pictures of different sizes count as the larger size, never 0, so an empty capture cannot
    // pass as equal to a real picture.
    if (a.size() != b.size()) {
        *first = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        return std::max(a.size(), b.size());
    }
    size_t differ = 0;
    for (size_t k = 0; k < a.size(); k++) {
        if (a[k] == b[k])
            continue;
        if (differ++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "(%zu,%zu): %06x, expected %06x", k % width, k / width,
                          a[k], b[k]);
            *first = text;
        }
    }
    return differ;
}
