#!/usr/bin/env bash
# The README's commands as a new user runs them, in the README's order, on a
# fresh clone: the demo (its keys from a key file) printing a sheet of labels
# to disk, the manual from the built qnbman, the install into ~/.local of a
# temporary home, and the installed qnb and qnbman from another directory.
# Each command line is taken from the README as it is written there.
# Usage: readme_in_order.sh SOURCE_DIR
set -u
src=$1
command -v git >/dev/null || { echo "skipped: no git"; exit 77; }
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: $src is no git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
show_log() { sed 's/^/  | /' "$1" | tail -40; }

clone=$work/clone
git clone --quiet "$src" "$clone" || fail "git clone $src"
readme=$clone/README.md

# The start of each command's line, in the order a user meets them.
starts=("./tools/qnb-demo " "build/qnbman > manual.txt" "cmake --install build --prefix ~/.local"
  "~/.local/bin/qnb " "~/.local/bin/qnbman > manual.txt")
commands=()
last=0
for start in "${starts[@]}"; do
  found=$(grep -n -F -- "    $start" "$readme" | head -1)
  [ -n "$found" ] || fail "README has no command line starting with '$start'"
  line=${found%%:*}
  [ "$line" -gt "$last" ] || fail "README gives '$start' (line $line) before a command that must come first (line $last)"
  last=$line
  commands+=("$(sed -E 's/^ +//' <<<"${found#*:}")")
done

# A home of its own, for ~/.local; nothing of the caller's QNB_ settings.
export HOME=$work/home
mkdir -p "$HOME" "$work/elsewhere"
for name in $(env | sed -n 's/^\(QNB_[A-Z0-9_]*\)=.*/\1/p'); do unset "$name"; done
unset NO_COLOR

# Run the README's line number $1 in directory $2, with the key file $3
# (or none), its output in log.N.
run() {
  local i=$1 dir=$2 keys=${3:-}
  echo "== ${commands[$i]}"
  if [ -n "$keys" ]; then
    (cd "$dir" && QNB_KEYS=$keys QNB_SCREEN=$work/screen.$i bash -c "${commands[$i]}") >"$work/log.$i" 2>&1
  else
    (cd "$dir" && bash -c "${commands[$i]}") >"$work/log.$i" 2>&1
  fi
  local status=$?
  [ $status -eq 0 ] || { show_log "$work/log.$i"; fail "'${commands[$i]}' ended with $status"; }
}

# The demo: Print Manager, the list ALL and the form LETTER30 from the
# pickers, Disk Output to SHEET.OUT, then out of the program.
printf '%s\n' '"P" <RET> <RIGHT> <RET> "Y" "P" "D" "sheet" <RET> <SNAP> <RET> <ESC> <ESC> "Y" <RET>' >"$work/demo.keys"
run 0 "$clone" "$work/demo.keys"
grep -qF "Finished printing" "$work/screen.0" || { show_log "$work/screen.0"; fail "the demo printed no labels"; }
[ -s "$clone/build/demo/SHEET.OUT" ] || fail "no labels in build/demo/SHEET.OUT"
grep -qF "No FORMS found" "$work/screen.0" && fail "the demo directory has no forms"

run 1 "$clone"
grep -qF "Tovel Quenby Plus Help Manual Table of Contents" "$clone/manual.txt" || fail "build/qnbman wrote no manual"

run 2 "$clone"
[ -x "$HOME/.local/bin/qnb" ] || fail "not installed: ~/.local/bin/qnb"

# The installed qnb in a directory of no help file and no database: help on
# F10 at the database prompt, then out.
printf '%s\n' '<F10> <SNAP> <ESC> <ESC> "Y" <RET>' >"$work/installed.keys"
run 3 "$work/elsewhere" "$work/installed.keys"
grep -qF "Help is NOT available" "$work/screen.3" && fail "the installed qnb found no help file"
grep -qF "Opening a database" "$work/screen.3" || { show_log "$work/screen.3"; fail "F10 showed no help"; }

run 4 "$work/elsewhere"
grep -qF "Tovel Quenby Plus Help Manual Table of Contents" "$work/elsewhere/manual.txt" ||
  fail "the installed qnbman wrote no manual"
echo "the README's commands work in order"
