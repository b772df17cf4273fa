#!/usr/bin/env bash
# Renders the frames of a planned movie with GNU parallel: SHARDS jobs,
# job K drawing shard K/SHARDS, on this machine or on hosts over ssh.
#
#   scripts/movie-parallel.sh DIR SHARDS [parallel options] [-- render options]
#   scripts/movie-parallel.sh movie 8 -j 4 -- --threads 4     # 4 at a time here
#   scripts/movie-parallel.sh /shared/movie 32 -S 8/alpha,8/beta   # over ssh
#
# Over ssh, DIR must be the same folder on every host (a shared file
# system) and mandel-movie on each host's PATH (or MANDEL_MOVIE naming
# it). A job that fails stops the others; the frames drawn stay, and the
# same command goes on from them.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: movie-parallel.sh DIR SHARDS [parallel options] [-- render options]" >&2
  exit 2
fi
dir=$(realpath "$1")
shards=$2
shift 2
case "$shards" in ''|*[!0-9]*|0) echo "movie-parallel.sh: SHARDS must be a whole number from 1" >&2; exit 2 ;; esac
movie=${MANDEL_MOVIE:-mandel-movie}
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -gt 0 ] && shift
render=("$@")
command -v parallel >/dev/null || { echo "movie-parallel.sh: GNU parallel is missing: install Debian's package parallel" >&2; exit 1; }

exec parallel --will-cite --halt now,fail=1 "${options[@]}" \
  "$movie" render "$dir" --shard {}/"$shards" --quiet "${render[@]}" ::: $(seq 1 "$shards")
