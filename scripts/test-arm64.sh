#!/usr/bin/env bash
# The same frames on 64-bit ARM, checked on an x86-64 Debian machine:
# installs the cross compiler, qemu-user and the arm64 libraries (adding
# the arm64 architecture to dpkg if it is missing), cross-builds every
# program and test into build-arm64/ (or the folder given), and runs the
# render, team and benchmark tests under qemu-aarch64. Exits non-zero if
# anything fails. Runs apt-get as root, or through sudo for a normal user.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-arm64}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# The build machine's own packages first: the cross build uses its SDL
# headers and its CMake, GoogleTest's build files and JSON headers.
bash scripts/install-deps.sh --tests

# The arm64 libraries come from Debian's multiarch packages. SDL's
# development package cannot be installed for two architectures at once;
# its headers are the same for both, so the build takes the amd64 headers
# and libsdl1.2debian:arm64's library (cmake/arm64-pkgconfig/sdl.pc).
arm64_packages=(
  libc6-dev:arm64 libstdc++6:arm64 libgomp1:arm64
  libpng-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64
  libsdl1.2debian:arm64 libgtk-3-dev:arm64
)
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the arm64 architecture to dpkg"
  "${as_root[@]}" dpkg --add-architecture arm64
  "${as_root[@]}" apt-get update
fi
missing=()
for p in "${arm64_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

started=$(date +%s)
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON
cmake --build "$dir" -j "$(nproc)"
built=$(date +%s)

# Under qemu a run of mandel-bench costs some sixty times its native time, so
# not every test runs here. Left out: the soak runs; the HTML pages in the
# build machine's browser, compare of whole runs, the output files on
# devices, FIFOs, links and permissions, and the team under busy threads.
# Each of those times full tours of its own for minutes under emulation,
# and what they check (files, signals, the browser's DOM, the scheduler) is
# the same program logic on both architectures; their in-process parts
# (compare's rules, the schema, the team's rule) do run. Also left out: the
# one-frame PGM test, whose 57 runs of mandel-bench in a row would take a
# quarter of an hour (its views are drawn in-process against the model,
# and mandel-bench's PGM and PNG frames by the --at and tour tests), and
# the score's program tests and the test that draws every frame of its
# suite: each runs the whole suite at least once, minutes under emulation
# (its arithmetic and record are in-process tests and run; the frames it
# draws are the tours' and views' frames the golden digests hold).
# Everything else that draws frames runs: the kernels, frames and golden
# digests, and every report of a short tour. (The viewer's X tests and the
# package checks are not part of a cross build.)
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 2400 -LE soak \
  -E '^(BenchHtml|BenchCompare|BenchOutputFiles|BenchTeam)\.|^BenchCommandLine\.OneFramePgm|^BenchScore\.|^ScoreSuite\.FramesOfTheSuiteArePinned$'
echo "arm64: built in $((built - started)) s, tested in $(($(date +%s) - built)) s"
