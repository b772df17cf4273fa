/*
 * Opens the display on request and polls its input only after that.
 */
#include "run/window.h"

#include "display/display.h"

static bool windowOpen = false;

void openWindow()
{
    init256();
    windowOpen = true;
}

bool windowClosed()
{
    int x, y;
    return windowOpen && kbhit(&x, &y) == INPUT_QUIT;
}
