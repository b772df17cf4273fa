#!/usr/bin/env bash
# What the build must guarantee about the object code, read from the
# objects and programs themselves:
#   - no fused multiply-add anywhere: the escape counts depend on every
#     multiply and add being rounded on its own;
# and on x86-64:
#   - the AVX2 kernel set, the one object built for AVX2, defines no global
#     or weak symbol but its entry points: an inline or template function
#     emitted there would carry VEX code, and the linker could hand that
#     copy to callers on processors without AVX2;
#   - in the programs, VEX code appears only in those entry points and in
#     functions with internal linkage.
# Usage: check_object_code.sh ARCH OBJDUMP NM RENDER_LIB BENCH_LIB COUNTS_LIB DEEP_LIB PROGRAM...
# (ARCH x86_64 or aarch64; OBJDUMP and NM those of the target's binutils.)
set -euo pipefail
arch=$1
objdump=$2
nm=$3
render_lib=$4
bench_lib=$5
counts_lib=$6
deep_lib=$7
shift 7
entry_points='^(_Z11previewAvx2P7WideJob|_Z13floatPassAvx2P7WideJob|_Z14doublePassAvx2P7WideJob|_Z13runChainsAvx2iii|_Z16exploreFloatAvx2P10ExploreJob|_Z17exploreDoubleAvx2P10ExploreJob|_Z12deepRowsAvx2P7DeepJobP12DeepCounters)$'
status=0

# The fused instructions: FMA3 and FMA4 (vfmadd..., vfnmsub...) on x86-64;
# on ARM the scalar fmadd, fmsub, fnmadd, fnmsub, the vector fmla, fmls and
# their widening forms, and SVE's fmad, fmsb, fnmla, ...
case $arch in
  x86_64) fused_pattern='[[:space:]]vf(n)?m(add|sub)' ;;
  aarch64) fused_pattern='[[:space:]](fn?m(add|sub|la|ls|ad|sb)|fml[as]l2?|bfml[a-z]*)[[:space:]]' ;;
  *) echo "check_object_code.sh: no rules for $arch"; exit 1 ;;
esac
for file in "$render_lib" "$bench_lib" "$counts_lib" "$deep_lib" "$@"; do
  fused=$("$objdump" -d --no-show-raw-insn "$file" | grep -cE "$fused_pattern" || true)
  if [ "$fused" != 0 ]; then
    echo "$file: $fused fused multiply-add instructions"
    status=1
  fi
done
[ "$arch" = x86_64 ] || exit $status

# Global (upper-case) definitions in the AVX2 members of the libraries.
check_avx2_member() {
  local lib=$1 member=$2
  local found
  # A weak object (V), such as the reference to the C++ personality routine
  # that a sanitized build emits, is data: it carries no code.
  found=$("$nm" --defined-only "$lib" | awk -v m="$member:" '$0 == m {f = 1; next} /\.o:$/ {f = 0} f && $2 ~ /^[A-Z]$/ && $2 != "V" {print $3}')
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
check_avx2_member "$render_lib" kernel_set_avx2.cpp.o

for program in "$@"; do
  locals=$("$nm" --defined-only "$program" | awk '$2 ~ /^[tr]$/ {print $3}' | sort -u)
  for function in $("$objdump" -d --no-show-raw-insn "$program" |
                    awk '/^[0-9a-f]+ <.*>:$/ {fn = substr($2, 2, length($2) - 3)} $2 ~ /^v/ {print fn}' | sort -u); do
    if [[ $function =~ $entry_points ]] || grep -qxF -- "$function" <<<"$locals"; then
      continue
    fi
    echo "$program: VEX code in $function ($(echo "$function" | c++filt)), which is not behind the AVX2 check"
    status=1
  done
done
exit $status
