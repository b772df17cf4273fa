#!/usr/bin/env bash
# The rooms of src/ and the programs built on them read downward. The table
# below is the plan: each room of src/ with the rooms it may import, from
# the bottom up; every folder of src/ must have a row. The programs beside
# src/ (bench/, movie/) may import the rooms their row names. Besides:
#   - mandel/globals.h, the frames' global state, is open to every room;
#   - the rooms marked no-sdl include no SDL header;
#   - every include of a room's own files names its room ("room/file.h").
# Usage: check_src_rooms.sh PROJECT_DIR
set -euo pipefail
cd "$1"

# room      sdl     may import
table='
shared      no-sdl
view        no-sdl  shared
colour      no-sdl  shared
render      sdl     view shared
display     sdl     render colour shared
deep        sdl     render view shared
counts      sdl     deep render view shared
picture     sdl     counts deep display render view colour shared
explore     sdl     picture counts deep display render view colour shared
mandel      sdl     explore picture counts deep display render view colour shared
'
programs='
bench       sdl     picture counts deep display render view colour shared
movie       sdl     picture counts deep display render view colour shared
'
open_headers=' mandel/globals.h '

declare -A allowed sdl
rooms=()
while read -r room kind imports; do
  [ -n "$room" ] || continue
  rooms+=("$room")
  allowed[$room]=" $imports "
  sdl[$room]=$kind
done <<<"$table"
declare -A program_allowed
while read -r program kind imports; do
  [ -n "$program" ] || continue
  program_allowed[$program]=" $imports "
done <<<"$programs"

status=0
for folder in src/*/; do
  room=$(basename "$folder")
  if [ -z "${allowed[$room]+set}" ]; then
    echo "src/$room/ has no row in the table of rooms"
    status=1
  fi
done

# check FILE WHERE ALLOWED: the includes of FILE that name a room of src/.
check() {
  local file=$1 where=$2 allow=$3 target to
  while read -r target; do
    [[ $open_headers == *" $target "* ]] && continue
    to=${target%%/*}
    if [ "$to" = "$target" ]; then
      # A bare name: within src/ the room must be named.
      if [ "${where%%/*}" = src ] && [ -e "$(dirname "$file")/$target" ]; then
        echo "$file includes \"$target\" without its room"
        status=1
      fi
      continue
    fi
    [ -n "${allowed[$to]+set}" ] || continue
    if [ "$where" != "src/$to" ] && [[ $allow != *" $to "* ]]; then
      echo "$file imports $target: $to/ is not below ${where#src/}/"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
}

for room in "${rooms[@]}"; do
  [ -d "src/$room" ] || continue
  while IFS= read -r -d '' file; do
    check "$file" "src/$room" "${allowed[$room]}"
    if [ "${sdl[$room]}" = no-sdl ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file"; then
      echo "$file includes an SDL header, which src/$room/ must not"
      status=1
    fi
  done < <(find "src/$room" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

for program in "${!program_allowed[@]}"; do
  [ -d "$program" ] || continue
  while IFS= read -r -d '' file; do
    check "$file" "$program" "${program_allowed[$program]}"
  done < <(find "$program" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done
exit $status
