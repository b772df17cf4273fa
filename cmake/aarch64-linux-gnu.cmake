# Cross build for 64-bit ARM Linux on a Debian x86-64 machine:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Debian's cross compiler (g++-aarch64-linux-gnu) with the arm64 libraries
# of its multiarch packages (libpng-dev:arm64, libgtest-dev:arm64, ...), and
# qemu-user to run what the build and the tests start:
# scripts/test-arm64.sh installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The programs run with the arm64 packages' own libraries, the dynamic
# loader included (libc6:arm64, libstdc++6:arm64, libgomp1:arm64, in
# /lib/aarch64-linux-gnu): qemu looks for them from /, not from the cross
# toolchain's folder /usr/aarch64-linux-gnu. Its loader is of an older
# build of the same C library, and the loader of one build with the
# libc.so.6 of another (which the multiarch folders hold) hangs the first
# thread that starts.
find_program(MANDEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MANDEL_QEMU_AARCH64} -L /)

# pkg-config reads the arm64 packages' files only, and SDL's from here.
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_CURRENT_LIST_DIR}/arm64-pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
