#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer. Arguments are
# passed on: an optional width and height.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build >/dev/null
if [ -x build/src/mandel ]; then
  exec ./build/src/mandel "$@"
fi
exec ./build/bench/mandel-bench
