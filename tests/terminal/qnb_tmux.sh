#!/usr/bin/env bash
# qnb in a real terminal: the title screen in colour with its line and block
# characters, ESC on its own answering, and the terminal restored on leaving;
# in a terminal too small for it, Q, ESC and Ctrl-C end it from the notice.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
qnb=$(realpath "$1")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock=""
trap '[ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL ($term): $*"; tmux -S "$sock" capture-pane -p -t t 2>/dev/null | sed 's/^/  | /'; exit 1; }

for term in xterm-256color linux; do
  rm -f "$work"/stty.txt
  [ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null
  sock="$work/tmux-$term.sock"  # a private server, nothing left behind
  tmux_start "$sock" -x 80 -y 25 -s t \
    "cd '$work' && env -u NO_COLOR TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb'; echo qnb-exit=\$?; stty -a > stty.txt; sleep 60"
  # The built qnb finds the help file beside it: no message, the prompt at once.
  wait_for "Enter name of QNB Database" || fail "no database prompt"
  screen=$(tmux -S "$sock" capture-pane -p -e -t t)
  grep -qF "Help is NOT available" <<<"$screen" && fail "the help file beside qnb was not found"
  grep -qF "╔" <<<"$screen" || fail "no double-line box"
  grep -qF "▀" <<<"$screen" || fail "no half-block banner"
  grep -qF "T O V E L   Q U E N B Y   P L U S" <<<"$screen" || fail "no product line"
  grep -q $'\e\\[' <<<"$screen" || fail "no colour"
  tmux -S "$sock" send-keys -t t Escape
  wait_for "Do you wish to exit QNB (Y/n)?" || fail "no exit question"
  tmux -S "$sock" send-keys -t t y
  wait_for "DON'T FORGET TO BACKUP YOUR DATA!" || fail "no closing message"
  tmux -S "$sock" send-keys -t t Enter
  wait_for "qnb-exit=0" || fail "qnb did not end with 0"
  for _ in $(seq 1 100); do [ -s "$work/stty.txt" ] && break; sleep 0.05; done
  [ -s "$work/stty.txt" ] || fail "no stty output"
  if grep -qE '(^| )-(icanon|echo|isig|ixon)( |;|$)' "$work/stty.txt"; then
    fail "terminal not restored: $(cat "$work/stty.txt")"
  fi
  echo "ok: $term"
done

# Too small, and the window cannot be made larger: each key ends qnb at once,
# with the terminal given back and the reason on standard error.
for key in q Escape C-c; do
  term=small-$key
  rm -f "$work"/stty.txt "$work"/err.txt
  tmux -S "$sock" kill-server 2>/dev/null
  sock="$work/tmux-small-$key.sock"
  tmux_start "$sock" -x 60 -y 20 -s t \
    "cd '$work' && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb' 2>err.txt; echo qnb-exit=\$?; stty -a > stty.txt; sleep 60"
  wait_for "or press Q to quit." || fail "no notice in a 60 x 20 terminal"
  tmux -S "$sock" send-keys -t t "$key"
  wait_for "qnb-exit=2" || fail "$key did not end qnb with 2"
  for _ in $(seq 1 100); do [ -s "$work/stty.txt" ] && break; sleep 0.05; done
  if grep -qE '(^| )-(icanon|echo|isig|ixon)( |;|$)' "$work/stty.txt"; then
    fail "terminal not restored: $(cat "$work/stty.txt")"
  fi
  grep -qF "qnb: ended in a terminal of 60 x 20; it needs at least 80 x 25" "$work/err.txt" ||
    fail "no reason on standard error: $(cat "$work/err.txt")"
  echo "ok: $term"
done
