#!/usr/bin/env bash
# Installs what is missing, builds the viewer in build/, and starts it.
# Arguments are passed on: an optional width and height. A fresh build/ is
# set up without the tests, which need packages of their own; an existing
# one keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  echo "Setting up build/"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
echo "Building the viewer"
cmake --build build -j "$(nproc)" --target mandel
if [ ! -x build/src/mandel ]; then
  echo "run-viewer.sh: the build did not produce build/src/mandel" >&2
  exit 1
fi
echo "Starting build/src/mandel $*"
exec ./build/src/mandel "$@"
