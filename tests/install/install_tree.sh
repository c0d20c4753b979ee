#!/usr/bin/env bash
# An installed tree works wherever it lies: `cmake --install` into a
# temporary prefix, and a DESTDIR staging moved somewhere else; the installed
# qnb finds its help on F10 and qnbman its help file, from a directory that
# has none.
# Usage: install_tree.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the qnb and qnbman of the tree whose bin directory is $1, from an
# empty directory.
check_tree() {
  local bin=$1 label=$2 run
  run=$(mktemp -d "$work/run.XXXX")
  printf '<F10> <SNAP> <ESC> <ESC> "Y" <RET>\n' >"$run/keys"
  (cd "$run" && env -u QNB_DRIVE_C QNB_KEYS=keys QNB_SCREEN=screen "$bin/qnb" >/dev/null 2>&1)
  local status=$?
  [ $status -eq 0 ] || fail "$label: qnb ended with $status"
  grep -q "Help is NOT available" "$run/screen" && fail "$label: qnb did not find its help file"
  sed -n '2p' "$run/screen" | grep -q "Quenby Plus Help Manager Topics" ||
    fail "$label: F10 did not open the Help Manager: $(sed -n 2p "$run/screen")"
  (cd "$run" && "$bin/qnbman" >manual.txt 2>err.txt)
  status=$?
  [ $status -eq 0 ] || fail "$label: qnbman ended with $status: $(cat "$run/err.txt")"
  grep -q "Tovel Quenby Plus Help Manual Table of Contents" "$run/manual.txt" || fail "$label: no manual"
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for f in bin/qnb bin/qnbman share/qnb/qnb.hlp share/man/man1/qnb.1 share/man/man1/qnbman.1 \
  share/doc/qnb/README.md share/doc/qnb/LICENSE share/doc/qnb/terminals.md; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
check_tree "$prefix/bin" "prefix"

# Staged for /opt/qnb, then moved: the programs follow their own location.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/qnb >"$work/stage.log" 2>&1 ||
  { cat "$work/stage.log"; exit 1; }
[ -x "$work/stage/opt/qnb/bin/qnb" ] || fail "DESTDIR staging: no $work/stage/opt/qnb/bin/qnb"
mv "$work/stage/opt/qnb" "$work/moved"
check_tree "$work/moved/bin" "moved"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "installed trees work"
