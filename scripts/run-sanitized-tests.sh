#!/usr/bin/env bash
# Builds the library, the unit tests and mandel-bench again with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report aborts), and
# runs the tests that do not need an X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/build.sh build-asan -DBUILD_TESTING=ON -DMANDEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build-asan
ctest --output-on-failure -j "$(nproc)" --timeout 1800
