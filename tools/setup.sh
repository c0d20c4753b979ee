#!/usr/bin/env bash
# Installs what is missing (Debian). `tools/setup.sh` sets up what building and
# running qnb need; `tools/setup.sh test` also what the tests and benchmarks need.
# Each need is "CHECK PACKAGE": the check looks for the thing itself (a command,
# a header, a pkg-config module), and the Debian package is installed only when
# the check fails, so a machine that has it from elsewhere needs no sudo.
#   cmd:NAME      a command on PATH
#   header:PATH   a C++ header the compiler finds
#   pc:NAME       a pkg-config module
#   file:PATH     a data file or folder a package installs
#   pkg:NAME      a Debian package (only where nothing else can be checked)
set -euo pipefail

build_needs=(
  "cmd:cmake cmake"
  "cmd:ninja ninja-build"
  "cmd:g++ g++"
  "cmd:pkg-config pkg-config"
  "pc:ncursesw libncurses-dev"
  "pc:libutf8proc libutf8proc-dev"
  "pc:cairo libcairo2-dev"
  "pc:fontconfig libfontconfig-dev"
  "file:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf fonts-dejavu-core"
  "file:/usr/share/libglabels-3.0/templates glabels-data"
)

test_needs=(
  "header:gtest/gtest.h libgtest-dev"
  "header:gmock/gmock.h libgmock-dev"
  "header:benchmark/benchmark.h libbenchmark-dev"
  "cmd:tmux tmux"
  "cmd:clang++ clang"
  "cmd:man man-db"
  "cmd:groff groff-base"
  "cmd:dpkg-shlibdeps dpkg-dev"
  "cmd:file file"
  "cmd:cupsd cups"
  "pkg:printer-driver-cups-pdf printer-driver-cups-pdf"
  "cmd:pdftotext poppler-utils"
  "cmd:sqlite3 sqlite3"
  "cmd:python3 python3"
  "cmd:khard khard"
  "pkg:python3-vobject python3-vobject"
)

mode=${1:-build}
case $mode in
  build) needs=("${build_needs[@]}") ;;
  test) needs=("${build_needs[@]}" "${test_needs[@]}") ;;
  *) echo "usage: tools/setup.sh [build|test]" >&2; exit 2 ;;
esac

present() {
  local kind=${1%%:*} name=${1#*:}
  case $kind in
    cmd) command -v "$name" >/dev/null 2>&1 ;;
    header) command -v c++ >/dev/null 2>&1 &&
      printf '#include <%s>\n' "$name" | c++ -std=c++20 -E -x c++ - >/dev/null 2>&1 ;;
    pc) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$name" ;;
    file) [ -e "$name" ] ;;
    pkg) dpkg -s "$name" >/dev/null 2>&1 ;;
    *) echo "setup: unknown check $1" >&2; return 1 ;;
  esac
}

missing=()
for need in "${needs[@]}"; do
  read -r check package <<<"$need"
  present "$check" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
# Several builds may set up at once: wait for the package lock, do not fail on it.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -o DPkg::Lock::Timeout=600 -y -qq "${missing[@]}" >/dev/null
