// The viewer proper: start-up, then frames until the user quits, then the
// speed report. Returns the process's exit status.
#pragma once

extern "C" int SDL_main(int argc, char *argv[]);
