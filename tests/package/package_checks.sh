#!/usr/bin/env bash
# Checks of what the build installs and packages, one per CTest test:
#
#   package_checks.sh install BUILD WORK VERSION   staged install, run from there
#   package_checks.sh man BUILD WORK VERSION       manual pages render cleanly
#   package_checks.sh deb BUILD WORK VERSION       cpack's .deb: contents, fields, runs
#   package_checks.sh lintian BUILD WORK VERSION   lintian on the .deb that deb built
#   package_checks.sh desktop BUILD WORK VERSION   desktop-file-validate on the entry
#
# BUILD is the build tree, WORK a folder of the check's own (lintian's is
# the deb check's, where the package is), VERSION the project version. A missing tool ends the check with status 77, which the
# tests report as skipped.
set -euo pipefail

check=$1 build=$2 work=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$(dirname "$here")")

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed (bash scripts/install-deps.sh --tests)"; exit 77; }; }

# "mandel 0.2.0" or "mandel 0.2.0 (git ...)" as the first line, status 0.
expect_version() {
  local program=$1 name=$2 first
  first=$(env -u DISPLAY SDL_VIDEODRIVER=nosuchdriver "$program" --version </dev/null | head -n 1) ||
    fail "$program --version failed"
  [[ $first == "$name $version" || $first == "$name $version (git "*")" ]] ||
    fail "$program --version printed '$first', not '$name $version'"
}

deb_path() { echo "$work/cpack/mandel_${version}_$(dpkg --print-architecture).deb"; }

case $check in
install)
  stage=$work/stage
  rm -rf "$stage"
  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
  for f in usr/bin/mandel usr/bin/mandel-bench usr/bin/mandel-movie usr/share/man/man1/mandel.1.gz \
           usr/share/man/man1/mandel-bench.1.gz usr/share/man/man1/mandel-movie.1.gz \
           usr/share/applications/mandel.desktop usr/share/icons/hicolor/48x48/apps/mandel.png \
           usr/share/icons/hicolor/256x256/apps/mandel.png usr/share/doc/mandel/copyright \
           usr/share/doc/mandel/README.md usr/share/doc/mandel/docs/json-report.md; do
    [ -f "$stage/$f" ] || fail "the staged install has no /$f"
  done
  # With no display and an SDL driver that cannot start, only an answer
  # given before SDL starts can succeed.
  expect_version "$stage/usr/bin/mandel" mandel
  expect_version "$stage/usr/bin/mandel-bench" mandel-bench
  expect_version "$stage/usr/bin/mandel-movie" mandel-movie
  env OMP_NUM_THREADS=2 "$stage/usr/bin/mandel-bench" --size 64 48 --view -2.2 -1.1 1.0 1.1 --frames 1 --warmup 0 --repeat 1 --quiet \
    --pgm "$work/frame.pgm" >"$work/bench.txt" </dev/null || fail "the installed mandel-bench failed a one-frame run"
  [ "$(head -n 3 "$work/frame.pgm" | tr '\n' ' ')" = "P5 64 48 255 " ] || fail "the one-frame run wrote no 64x48 PGM"
  grep -Eq '^all +1 ' "$work/bench.txt" || fail "the one-frame run did not report one frame"
  ;;
man)
  need man
  need groff
  for program in mandel mandel-bench mandel-movie; do
    page=$build/packaging/$program.1.gz
    [ -f "$page" ] || fail "no manual page $page"
    MANWIDTH=80 man -l --warnings "$page" >"$work/$program.txt" 2>"$work/$program.err" </dev/null ||
      fail "man -l $page failed: $(cat "$work/$program.err")"
    [ ! -s "$work/$program.err" ] || fail "man -l $page warns: $(cat "$work/$program.err")"
    zcat "$page" | groff -ww -man -z 2>"$work/$program.groff" || fail "groff failed on $page"
    [ ! -s "$work/$program.groff" ] || fail "groff warns on $page: $(cat "$work/$program.groff")"
    grep -q "^ *$program - " "$work/$program.txt" || fail "$page has no NAME line for $program"
    grep -q "$version" "$work/$program.txt" || fail "$page does not give version $version"
    # In step with the program: every option its --help lists is on the page.
    case $program in
      mandel) binary=$build/src/mandel ;;
      mandel-bench) binary=$build/bench/mandel-bench ;;
      mandel-movie) binary=$build/movie/mandel-movie ;;
    esac
    for option in $("$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
      grep -q -- "$option" "$work/$program.txt" || fail "$page does not mention $option"
    done
  done
  ;;
deb)
  need cpack
  need dpkg-deb
  need dpkg-shlibdeps
  rm -rf "$work/cpack"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
  deb=$(deb_path)
  [ -f "$deb" ] || fail "cpack wrote no $(basename "$deb"): $(ls "$work/cpack")"
  dpkg-deb -c "$deb" | awk '{print $6}' | LC_ALL=C sort >"$work/contents.txt"
  # deb_contents.txt lists every file but the manual's pages, which are
  # those of docs/ in the source tree, folders included.
  { cat "$here/deb_contents.txt"
    (cd "$source" && find docs -type d -printf './usr/share/doc/mandel/%p/\n' -o -type f -printf './usr/share/doc/mandel/%p\n')
  } | LC_ALL=C sort >"$work/expected.txt"
  diff -u "$work/expected.txt" "$work/contents.txt" || fail "the package's files differ from deb_contents.txt and docs/"
  [ "$(dpkg-deb -f "$deb" Package Version Section)" = "Package: mandel
Version: $version
Section: graphics" ] || fail "unexpected control fields: $(dpkg-deb -f "$deb" Package Version Section)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libsdl1.2debian libgomp1 libgtk-3-0 libpng16-16 libc6; do
    [[ $depends == *"$library "* ]] || fail "Depends does not name $library: $depends"
  done
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer field"
  rm -rf "$work/root"
  dpkg-deb -x "$deb" "$work/root"
  expect_version "$work/root/usr/bin/mandel-bench" mandel-bench
  expect_version "$work/root/usr/bin/mandel" mandel
  expect_version "$work/root/usr/bin/mandel-movie" mandel-movie
  ;;
lintian)
  need lintian
  deb=$(deb_path)
  [ -f "$deb" ] || fail "no package to check: $deb"
  # Errors and warnings fail; the informational tags left are listed in the README.
  if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt"
    fail "lintian reports errors or warnings"
  fi
  grep -v '^running with root privileges' "$work/lintian.txt" || true
  ;;
desktop)
  need desktop-file-validate
  entry=$source/packaging/mandel.desktop
  # It also prints hints that do not change its status: any output fails.
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  ;;
*)
  fail "unknown check '$check'"
  ;;
esac
echo "ok: $check"
