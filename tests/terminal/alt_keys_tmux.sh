#!/usr/bin/env bash
# qnb in a real terminal, on a desktop terminal's terms: Alt-0 opens the Help
# Manager as F10 does, Alt-2 and Alt-1 go to the last and the first address
# as F2 and F1 do, and José Müller typed as UTF-8 is stored in code page 437.
# Usage: alt_keys_tmux.sh PATH/TO/qnb   (make_demo is PATH/TO/tools/make_demo)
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
  [ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null
  sock="$work/tmux-$term.sock"  # a private server, nothing left behind
  tmux_start "$sock" -x 80 -y 25 -s t \
    "cd '$dir' && env -u NO_COLOR TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb' DEMO; echo qnb-exit=\$?; sleep 60"
  wait_for "MAIN MENU" || fail "no main menu"

  send M-0
  wait_for "Quenby Plus Help Manager Topics" || fail "Alt-0 did not open the Help Manager"
  send Escape
  wait_for "MAIN MENU" || fail "ESC did not leave the Help Manager"

  send A
  wait_for "Display an Address" || fail "no Address Manager"
  send D
  wait_for "Address #1 " || fail "DISPLAY ADDRESSES does not start at address 1"
  send M-2
  wait_for "Address #300" || fail "Alt-2 did not go to the last address"
  send M-1
  wait_for "Address #1 " || fail "Alt-1 did not go to the first address"
  send Escape
  wait_for "Add an Address" || fail "ESC did not leave DISPLAY ADDRESSES"

  # Typed as UTF-8, stored as code page 437, shown as typed.
  send A
  wait_for "ADD ADDRESSES" || fail "no ADD ADDRESSES"
  send -l Mr
  send Enter
  send -l "José"
  send Enter
  send Enter
  send -l "Müller"
  wait_for "[José           ]   [ ]   [Müller              ]" || fail "José Müller not shown as typed"
  send End
  wait_for "[          ] [               ]   [ ]   [                    ]" || fail "the address was not stored"
  LC_ALL=C grep -q $'Jos\x82' "$dir/DEMO.QN1" || fail "José not stored as 4A 6F 73 82"
  LC_ALL=C grep -q $'M\x81ller' "$dir/DEMO.QN1" || fail "Müller not stored as 4D 81 6C 6C 65 72"

  send Escape
  wait_for "Display an Address" || fail "ESC did not leave ADD ADDRESSES"
  send Escape
  wait_for "MAIN MENU" || fail "ESC did not leave the Address Manager"
  leave_qnb
  echo "ok: $term"
done
