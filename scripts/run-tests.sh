#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/build.sh build -DBUILD_TESTING=ON
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 1200
