/*
 * Ends the process through std::exit, so registered atexit handlers such as SDL_Quit still run.
 */
#include "display/display.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void panic(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::exit(1);
}
