#!/usr/bin/env bash
# qnb on a terminal whose type has no description: it draws nothing, says
# what to do on standard error and ends with 2.
# Usage: unknown_term_tmux.sh PATH/TO/qnb
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
qnb=$(realpath "$1")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

tmux_start "$sock" -x 80 -y 25 -s t \
  "cd '$work' && TERM=no-such-terminal '$qnb' 2>err.txt; echo \$? >status.txt; sleep 60"
for _ in $(seq 1 400); do
  [ -s "$work/status.txt" ] && break
  sleep 0.05
done
[ -s "$work/status.txt" ] || { echo "FAIL: qnb did not end"; exit 1; }
[ "$(cat "$work/status.txt")" = 2 ] || { echo "FAIL: exit code $(cat "$work/status.txt")"; exit 1; }
expected="qnb: unknown terminal type no-such-terminal; try TERM=xterm-256color, or install the ncurses-term package"
grep -qF "$expected" "$work/err.txt" || { echo "FAIL: stderr: $(cat "$work/err.txt")"; exit 1; }
echo "ok"
