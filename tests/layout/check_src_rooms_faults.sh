#!/usr/bin/env bash
# The check of src/'s rooms must catch each way a file can break the plan:
# a tree with one fault of each kind is built in a temporary folder, and
# every fault must be named in the check's output.
# Usage: check_src_rooms_faults.sh CHECK_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{shared,render,deep,explore,mandel,stray} "$tree"/bench/run
printf '#include "render/kernels.h"\n' >"$tree"/src/deep/ok.cpp
printf '#include "mandel/globals.h"\n' >"$tree"/src/render/open.cpp
printf '#include "deep/deep.h"\n' >"$tree"/src/render/upward.cpp
printf '#include <SDL.h>\n' >"$tree"/src/shared/window.cpp
printf 'int x;\n' >"$tree"/src/explore/near.h
printf '#include "near.h"\n' >"$tree"/src/explore/bare.cpp
printf '#include "explore/near.h"\n' >"$tree"/bench/run/mode.cpp
printf '#include "mandel/startup.h"\n' >"$tree"/bench/run/speed.cpp

if output=$(bash "$check" "$tree"); then
  echo "the check passed a tree with faults"
  exit 1
fi
status=0
for expected in 'src/render/upward.cpp imports deep/deep.h' \
                'src/shared/window.cpp includes an SDL header' \
                'src/stray/ has no row' \
                'src/explore/bare.cpp includes "near.h" without its room' \
                'bench/run/mode.cpp imports explore/near.h' \
                'bench/run/speed.cpp imports mandel/startup.h'; do
  if [[ $output != *"$expected"* ]]; then
    echo "not reported: $expected"
    status=1
  fi
done
for fine in ok.cpp open.cpp; do
  if [[ $output == *"$fine"* ]]; then
    echo "reported a file that keeps to the plan: $fine"
    status=1
  fi
done
[ $status = 0 ] || printf 'the check said:\n%s\n' "$output"
exit $status
