// How this program was built; the values come from the build system.
#pragma once

#ifndef MANDEL_BUILD_TYPE
#define MANDEL_BUILD_TYPE ""
#endif
#ifndef MANDEL_BUILD_FLAGS
#define MANDEL_BUILD_FLAGS ""
#endif
