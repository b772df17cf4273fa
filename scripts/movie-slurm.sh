#!/usr/bin/env bash
# Submits the frames of a planned movie to Slurm as a job array: TASKS
# tasks, task K drawing shard K/TASKS (K from SLURM_ARRAY_TASK_ID). Prints
# the job's id; each task's output goes to DIR/slurm-JOB_TASK.out.
#
#   scripts/movie-slurm.sh DIR TASKS [sbatch options] [-- render options]
#   scripts/movie-slurm.sh /shared/movie 64 --cpus-per-task=8 --time=2:00:00 -- --threads 8
#
# DIR must be the same folder on every node (a shared file system) and
# mandel-movie on the nodes' PATH (or MANDEL_MOVIE naming it). Tasks that
# fail or are cut short leave the frames they drew: submit again to draw
# the rest.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: movie-slurm.sh DIR TASKS [sbatch options] [-- render options]" >&2
  exit 2
fi
dir=$(realpath "$1")
tasks=$2
shift 2
case "$tasks" in ''|*[!0-9]*|0) echo "movie-slurm.sh: TASKS must be a whole number from 1" >&2; exit 2 ;; esac
movie=${MANDEL_MOVIE:-mandel-movie}
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -gt 0 ] && shift
# The render's options, quoted for the task's shell.
render=""
[ $# -eq 0 ] || render=$(printf ' %q' "$@")
command -v sbatch >/dev/null || { echo "movie-slurm.sh: sbatch is missing: install Debian's package slurm-client" >&2; exit 1; }
[ -f "$dir/plan.json" ] || { echo "movie-slurm.sh: '$dir' holds no plan (mandel-movie plan first)" >&2; exit 1; }

sbatch --parsable --job-name=mandel-movie --array=1-"$tasks" --output="$dir/slurm-%A_%a.out" "${options[@]}" <<SCRIPT
#!/bin/bash
exec $(printf '%q' "$movie") render $(printf '%q' "$dir") --shard "\$SLURM_ARRAY_TASK_ID/$tasks" --quiet$render
SCRIPT
