#!/usr/bin/env bash
# qnb in a real terminal: the title screen in colour with its line and block
# characters, ESC on its own answering, and the terminal restored on leaving.
set -u
qnb=$(realpath "$1")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock=""
trap '[ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL ($term): $*"; tmux -S "$sock" capture-pane -p -t t 2>/dev/null | sed 's/^/  | /'; exit 1; }

# Polls the pane until it shows the text (bounded: about 20 s).
wait_for() {
  for _ in $(seq 1 400); do
    tmux -S "$sock" capture-pane -p -t t 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

for term in xterm-256color linux; do
  rm -f "$work"/stty.txt
  [ -n "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null
  sock="$work/tmux-$term.sock"  # a private server, nothing left behind
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -s t \
    "cd '$work' && env -u NO_COLOR TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb'; echo qnb-exit=\$?; stty -a > stty.txt; sleep 60"
  wait_for "Help is NOT available" || fail "no start-up message"
  screen=$(tmux -S "$sock" capture-pane -p -e -t t)
  tmux -S "$sock" send-keys -t t Escape
  wait_for "Enter name of QNB Database" || fail "ESC alone did not close the message"
  screen=$(tmux -S "$sock" capture-pane -p -e -t t)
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
