#!/usr/bin/env bash
# Checks the viewer on sdl12-compat, the SDL 1.2 that current distributions
# ship on top of SDL 2. Switches this machine to it, builds in build-compat,
# runs the whole suite (the end-to-end tests included), and switches back to
# the classic SDL 1.2 whatever the outcome. Needs root; CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "test-sdl12-compat.sh: run as root (it installs and removes Debian packages)" >&2
  exit 2
fi

restore() {
  echo "Restoring the classic SDL 1.2"
  DEBIAN_FRONTEND=noninteractive apt-get install -y libsdl1.2-dev libsdl1.2-compat-dev- libsdl1.2-compat-shim- >/dev/null
}
trap restore EXIT

bash scripts/install-deps.sh --tests
apt-get update >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y libsdl1.2-compat-dev >/dev/null
echo "SDL in use: $(pkg-config --modversion sdl) ($(dpkg-query -W -f='${Package} ${Version}' libsdl1.2-compat-dev))"

rm -rf build-compat
bash scripts/build.sh build-compat
cd build-compat
ctest --output-on-failure -j "$(nproc)" --timeout 1200
