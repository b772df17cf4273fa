#!/usr/bin/env bash
# The rooms of mandel-bench read downward: each imports only the rooms
# after it in this order, and of the files at the top only the two that
# import nothing of the bench (options.h, text.h).
# Usage: check_bench_rooms.sh BENCH_DIR
set -euo pipefail
cd "$1"
rooms=(score output report compare record floors run)
status=0
for ((i = 0; i < ${#rooms[@]}; i++)); do
  room=${rooms[i]}
  allowed=" ${rooms[*]:i+1} "
  for file in "$room"/*.h "$room"/*.cpp; do
    [ -e "$file" ] || continue
    while read -r target; do
      case $target in
        */*)
          to=${target%%/*}
          if [[ " ${rooms[*]} " == *" $to "* && $to != "$room" && $allowed != *" $to "* ]]; then
            echo "$file imports $target: $to/ is not below $room/"
            status=1
          fi ;;
        options.h | text.h) ;;
        *)
          if [ -e "$target" ]; then
            echo "$file imports $target from the top"
            status=1
          fi ;;
      esac
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
# The two files at the top that every room may read import nothing of it.
for file in options.h options.cpp text.h text.cpp; do
  while read -r target; do
    if [ -e "$target" ] && [ "$target" != "${file%.*}.h" ]; then
      echo "$file imports $target, which the rooms below would then import too"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
exit $status
