#!/usr/bin/env bash
# Installs the Debian packages that building and running mandel need, if any
# are missing; with --tests also those that the tests and the package checks
# need. Runs apt-get as root, or through sudo for a normal user.
set -euo pipefail

packages=(
  build-essential cmake pkg-config help2man
  libsdl1.2-dev libgtk-3-dev libpng-dev nlohmann-json3-dev libmpfr-dev
)
test_packages=(
  libgtest-dev
  xvfb xdotool x11-utils x11-apps xauth libx11-dev libxtst-dev
  valgrind
  dpkg-dev lintian desktop-file-utils man-db
  chromium
  ffmpeg parallel slurm-wlm munge
)
# On 64-bit ARM the kernels' SSE intrinsics are mapped onto NEON by SIMDe.
# On x86-64 the tests include a cross build for ARM run under qemu
# (scripts/test-arm64.sh, which adds the arm64 libraries itself).
case "$(dpkg --print-architecture)" in
  arm64) packages+=(libsimde-dev) ;;
  *) test_packages+=(g++-aarch64-linux-gnu qemu-user libsimde-dev) ;;
esac

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
