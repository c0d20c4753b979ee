#!/usr/bin/env bash
# Find Duplicate Addresses in a real terminal: the group side by side with
# its legend's arrows, a merge, and its Undo leaving the three database files
# as they were.
# Usage: duplicates_tmux.sh PATH/TO/qnb   (make_demo is PATH/TO/tools/make_demo)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
qnb=$(realpath "$1")
bin=$(dirname "$qnb")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock=""
trap '[ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL ($term): $*"; tmux -S "$sock" capture-pane -p -t t 2>/dev/null | sed 's/^/  | /'; exit 1; }


for term in xterm-256color linux; do
  dir="$work/$term"
  mkdir -p "$dir"
  "$bin/tools/make_demo" "$dir" >/dev/null || fail "make_demo"
  cp "$bin/qnb.hlp" "$dir/" || fail "no qnb.hlp beside qnb"
  # One person imported twice, written two ways.
  printf '%s\r\n' \
    '"","Robert","","Smith","12 Oak Street","","","Springfield","IL","62701","","","","","","","","","","",""' \
    '"","Bob","","SMITH","12 Oak St.","","","Springfield","IL","62701","1234","","","","","","","","Met at the fair","",""' \
    >"$dir/TWICE.QNB"
  (cd "$dir" && "$qnb" import --quiet --format=comma DEMO TWICE.QNB 2>/dev/null) || fail "import"
  for ext in QN1 QN2 QN3; do cp "$dir/DEMO.$ext" "$dir/before.$ext"; done

  [ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null
  sock="$work/tmux-$term.sock"  # a private server, nothing left behind
  tmux_start "$sock" -x 80 -y 25 -s t \
    "cd '$dir' && env -u NO_COLOR TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb' DEMO; echo qnb-exit=\$?; sleep 60"
  wait_for "MAIN MENU" || fail "no main menu"
  send S
  wait_for "Find Duplicate Addresses" || fail "no Find Duplicate Addresses in Special Functions"
  send F
  wait_for "Same person (P) or same household (H)" || fail "no question of the kind"
  send p
  wait_for "Group 1 of 1" || fail "no group"
  wait_for "Keep #301" || fail "301 is not the one kept"
  wait_for "Other #302 (1 of 1)" || fail "302 is not beside it"
  wait_for "*Zip code      62701                           62701-1234" || fail "the zip code line not marked"
  wait_for "= Choose line" || fail "no legend"
  if [ "$term" = xterm-256color ]; then
    wait_for "↑↓ = Choose line" || fail "the legend's arrows are not drawn"
  fi

  send End
  wait_for "You are about to merge 2 addresses into address #301" || fail "no merge question"
  send y
  wait_for "Addresses merged" || fail "not merged"
  send Enter
  wait_for "No more duplicate addresses" || fail "no end of the groups"
  send Enter
  send F9
  wait_for "Previous merge undone" || fail "no undo"
  send Enter
  wait_for "Group 1 of 1" || fail "the group is not back"
  for ext in QN1 QN2 QN3; do cmp -s "$dir/DEMO.$ext" "$dir/before.$ext" || fail "DEMO.$ext differs after Undo"; done

  send Escape
  wait_for "SPECIAL FUNCTIONS" || fail "ESC did not leave the group screen"
  send Escape
  wait_for "MAIN MENU" || fail "ESC did not leave Special Functions"
  leave_qnb
  for ext in QN1 QN2 QN3; do cmp -s "$dir/DEMO.$ext" "$dir/before.$ext" || fail "DEMO.$ext differs on leaving"; done
  echo "ok: $term"
done
