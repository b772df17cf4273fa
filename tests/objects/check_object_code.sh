#!/usr/bin/env bash
# What the build must guarantee about the object code, read from the
# objects and programs themselves:
#   - no fused multiply-add anywhere: the escape counts depend on every
#     multiply and add being rounded on its own;
#   - the AVX2 objects define no global or weak symbol but their entry
#     points: an inline or template function emitted there would carry VEX
#     code, and the linker could hand that copy to callers on processors
#     without AVX2;
#   - in the programs, VEX code appears only in those entry points and in
#     functions with internal linkage.
# Usage: check_object_code.sh CORE_LIB BENCH_LIB EXPLORE_LIB DEEP_LIB PROGRAM...
set -euo pipefail
core_lib=$1
bench_lib=$2
explore_lib=$3
deep_lib=$4
shift 4
entry_points='^(_Z11previewAvx2P7WideJob|_Z13floatPassAvx2P7WideJob|_Z14doublePassAvx2P7WideJob|_Z13runChainsAvx2iii|_Z16exploreFloatAvx2P10ExploreJob|_Z17exploreDoubleAvx2P10ExploreJob|_Z12deepRowsAvx2P7DeepJobP12DeepCounters)$'
status=0

for file in "$core_lib" "$bench_lib" "$explore_lib" "$deep_lib" "$@"; do
  fused=$(objdump -d --no-show-raw-insn "$file" | grep -cE '[[:space:]]vf(n)?m(add|sub)' || true)
  if [ "$fused" != 0 ]; then
    echo "$file: $fused fused multiply-add instructions"
    status=1
  fi
done

# Global (upper-case) definitions in the AVX2 members of the libraries.
check_avx2_member() {
  local lib=$1 member=$2
  local found
  # A weak object (V), such as the reference to the C++ personality routine
  # that a sanitized build emits, is data: it carries no code.
  found=$(nm --defined-only "$lib" | awk -v m="$member:" '$0 == m {f = 1; next} /\.o:$/ {f = 0} f && $2 ~ /^[A-Z]$/ && $2 != "V" {print $3}')
  if [ -z "$found" ]; then
    echo "$lib: no member $member with entry points"
    status=1
  fi
  for symbol in $found; do
    if ! [[ $symbol =~ $entry_points ]]; then
      echo "$lib($member): defines $symbol ($(echo "$symbol" | c++filt)), which other objects could link to"
      status=1
    fi
  done
}
check_avx2_member "$core_lib" wide_avx2.cpp.o
check_avx2_member "$core_lib" chains_avx2.cpp.o
check_avx2_member "$explore_lib" lanes_avx2.cpp.o
check_avx2_member "$deep_lib" kernels_avx2.cpp.o

for program in "$@"; do
  locals=$(nm --defined-only "$program" | awk '$2 ~ /^[tr]$/ {print $3}' | sort -u)
  for function in $(objdump -d --no-show-raw-insn "$program" |
                    awk '/^[0-9a-f]+ <.*>:$/ {fn = substr($2, 2, length($2) - 3)} $2 ~ /^v/ {print fn}' | sort -u); do
    if [[ $function =~ $entry_points ]] || grep -qxF -- "$function" <<<"$locals"; then
      continue
    fi
    echo "$program: VEX code in $function ($(echo "$function" | c++filt)), which is not behind the AVX2 check"
    status=1
  done
done
exit $status
