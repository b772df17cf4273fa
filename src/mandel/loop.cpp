/*
 * Draws and times the speed test's frames. Each pass of frameLoop picks a precision from the
 * view's width, draws, then polls for input, so a zoom shows in the next frame. The resulting
 * count goes to reportSpeed, which measures the time since the caller's start tick.
 */
#include "mandel/loop.h"

#include "display/display.h"
#include "display/message_box.h"
#include "mandel/captions.h"
#include "render/frame.h"
#include "render/kernel_choice.h"
#include "shared/termination.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

static void setCaption(const char *text)
{
    SDL_WM_SetCaption(text, text);
}

uint32_t frameLoop(int kernel)
{
    double xld, yld, xru, yru;
    startView(&xld, &yld, &xru, &yru);
    int mode = PRECISION_FLOAT;
    uint32_t i = 0;
    int x = 0, y = 0;
    for (;;) {
        const int precision = precisionFor(xld, xru);
        // The caption is touched only when the precision changes, before the first frame at the
        // new one is drawn.
        if (precision != mode)
            setCaption(precisionCaption(kernel, precision).c_str());
        drawFrame(kernel, precision, xld, yld, xru, yru);
        mode = precision;

        const int result = terminationRequested() ? INPUT_QUIT : kbhit(&x, &y);
        if (result == INPUT_QUIT)
            break;
        if (result == ZOOM_IN || result == ZOOM_OUT)
            zoomView(result, x, y, &xld, &yld, &xru, &yru);
        i++;
    }
    return i;
}

void formatSpeed(char *speed, size_t size, uint32_t frames, uint32_t elapsedMs)
{
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    // 250 frames in 2000 ms give 125.00; the test for zero avoids a division by zero.
    const float rate = elapsedMs == 0 ? 0.0f : static_cast<float>(frames) / seconds;
    std::snprintf(speed, size, "Frames/sec:%5.2f\n\n", rate);
}

void reportSpeed(uint32_t frames, uint32_t startTicks)
{
    const uint32_t en = SDL_GetTicks();
    char speed[256];
    // Unsigned subtraction keeps the span right even if the tick counter wrapped once during the
    // run.
    formatSpeed(speed, sizeof speed, frames, en - startTicks);
    // Frames drawn in the terminal end before the report is written there,
    // or restoring the terminal at exit would wipe it.
    giveBackTerminal();
    // One line for a terminal or a script, then the box for the user.
    size_t line = std::strlen(speed);
    while (line > 0 && speed[line - 1] == '\n')
        line--;
    std::printf("%.*s\n", static_cast<int>(line), speed);
    std::fflush(stdout);
    endOnNextTerminationSignal();
    messageBox(speed, speedCaption, MESSAGE_PLAIN);
}
