#!/usr/bin/env bash
# The terminal driver in a real terminal: keyecho runs in a detached tmux
# pane, tmux sends keys, and the pane must show the KeyCodes, the line and
# block characters and the colours, and give the terminal back as it was.
# Usage: keys_tmux.sh PATH/TO/qnb   (keyecho is PATH/TO/tools/keyecho)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
tmux_flags=(-u)

keyecho="$(cd "$(dirname "$1")" && pwd)/tools/keyecho"
if ! command -v tmux >/dev/null 2>&1; then
  echo "skipped: no tmux"
  exit 0
fi
if [ ! -x "$keyecho" ]; then
  echo "FAIL: no keyecho at $keyecho"
  exit 1
fi

work=$(mktemp -d)
# Each pane gets a server of its own, its socket in the work directory, so
# nothing is left behind and a new server never meets one still shutting down.
sock="$work/tmux-0.sock"
servers=0
tm() { tmux -u -S "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
label=""
fail() {
  echo "FAIL [$label]: $*"
  failures=$((failures + 1))
}

screen() { tm capture-pane -p -t keys "$@"; }

# Polls the pane until a line matches the extended regex, for at most 20 s (a loaded machine is slow to start a sanitized program).
wait_for_line() {
  local pattern=$1
  local i
  for i in $(seq 1 400); do
    if screen | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Starts keyecho in a fresh 80 x 25 pane with the environment given. The pane
# notes the terminal's settings first and compares them after keyecho ends.
start() {
  label=$1
  shift
  tm kill-server >/dev/null 2>&1
  servers=$((servers + 1))
  sock="$work/tmux-$servers.sock"
  cat >"$work/run.sh" <<EOF
ulimit -c 0
stty -g >"$work/before"
env -u NO_COLOR $* sh -c 'echo \$\$ >"$work/pid"; exec "$keyecho"'
status=\$?
if [ "\$(stty -g)" = "\$(cat "$work/before")" ]; then tty=restored; else tty=changed; fi
echo "exit=\$status tty=\$tty"
exec sleep 600
EOF
  rm -f "$work/pid"
  # The job-control shell around run.sh puts it in a process group of its own
  # that is not orphaned, so a stop signal really stops keyecho.
  if ! tmux_start "$sock" -x 80 -y 25 -s keys "bash -m -c 'sh $work/run.sh; true'"; then
    fail "no tmux server"
    return 1
  fi
  if ! wait_for_line '^display [0-9]'; then
    fail "keyecho did not start"
    screen
    return 1
  fi
}

count_shown() { screen | sed -n 's/^count \([0-9]*\).*/\1/p'; }

# Sends one tmux key and checks the KeyCode keyecho shows for it.
check_key() {
  local name=$1 expected=$2 before
  before=$(count_shown)
  before=${before:-0}
  if [ "$name" = "-l" ]; then
    tm send-keys -t keys -l "$3"
    name="'$3'"
  else
    tm send-keys -t keys "$name"
  fi
  if ! wait_for_line "^count $((before + 1)) *$"; then
    fail "$name: no key arrived"
    return
  fi
  if ! screen | grep -qE "^key $expected *$"; then
    fail "$name: expected key $expected, got '$(screen | grep '^key ')'"
  fi
}

# The SGR parameters on row n of the pane, one a line.
sgr_of_row() {
  tm capture-pane -e -p -t keys | sed -n "${1}p" | grep -o $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n'
}

expect_sgr() {
  local row=$1
  shift
  local params p
  params=$(sgr_of_row "$row")
  for p in "$@"; do
    if ! grep -qx -- "$p" <<<"$params"; then
      fail "row $row: no SGR $p among $(tr '\n' ' ' <<<"$params")"
    fi
  done
}

finish() {
  tm send-keys -t keys Escape
  wait_for_line '^key 27 *$' || fail "ESC before leaving did not arrive"
  tm send-keys -t keys Escape
  if ! wait_for_line '^exit='; then
    fail "keyecho did not end on ESC ESC"
    return
  fi
  screen | grep -q '^exit=0 tty=restored' || fail "on leaving: $(screen | grep '^exit=')"
}

# keyecho's first row: a double line with its name, 80 cells wide.
box_line="╔══ keyecho $(printf '═%.0s' $(seq 67))╗"

for term in xterm-256color tmux-256color linux; do
  start "$term" "TERM=$term LC_ALL=C.UTF-8" || continue
  [ "$(screen | head -1)" = "$box_line" ] || fail "box line: $(screen | head -1)"
  screen | grep -q '^██████████▀▀▀▀▀▀▀▀▀▀██████████░░░░░░░░░░' || fail "blocks: $(screen | sed -n 2p)"
  grep -q "^display 2" <(screen) || fail "not shown in colour"
  if [ "$term" = linux ]; then
    # Eight colours: bright foreground is bold, bright background dropped.
    expect_sgr 1 1 33 44
    expect_sgr 2 1 31 32 42 35 41
  else
    expect_sgr 1 93 44 97
    expect_sgr 2 91 92 42 35 101
  fi
  # Raw mode while it runs.
  pane_tty=$(tm display -p -t keys '#{pane_tty}')
  modes=$(stty -F "$pane_tty" -a 2>/dev/null)
  for m in -icanon -echo -isig -ixon; do
    grep -qw -- "$m" <<<"$modes" || fail "terminal mode $m not set while running"
  done

  for f in 1 2 3 4 5 6 7 8 9 10; do check_key "F$f" $((-58 - f)); done
  check_key S-F9 -92
  check_key S-F10 -93
  check_key Up -72
  check_key Down -80
  check_key Left -75
  check_key Right -77
  check_key Home -71
  check_key End -79
  check_key PPage -73
  check_key NPage -81
  check_key IC -82
  check_key DC -83
  check_key C-Home -119
  check_key BTab -15
  check_key BSpace 8
  check_key Escape 27
  check_key Enter 13
  check_key Tab 9
  check_key C-c 3
  check_key C-s 19
  check_key C-q 17
  check_key C-z 26
  check_key -l 97 a
  check_key -l -126 é
  finish
done

# No colour wanted: monochrome, attributes as reverse and bold.
start no-color "TERM=xterm-256color LC_ALL=C.UTF-8 NO_COLOR=1" && {
  grep -q "^display 0" <(screen) || fail "NO_COLOR did not give monochrome"
  expect_sgr 1 7 1
  expect_sgr 4 7
  finish
}

# A locale without UTF-8: ASCII look-alikes of the line and block characters.
start ascii "TERM=xterm-256color LC_ALL=C" && {
  screen | grep -q '^+== keyecho ====*+' || fail "box line: $(screen | head -1)"
  screen | grep -q '^##########' || fail "blocks: $(screen | sed -n 2p)"
  finish
}

# Too small a terminal: a notice, keys dropped, and back when it grows.
start resize "TERM=xterm-256color LC_ALL=C.UTF-8" && {
  check_key -l 97 a
  tm resize-window -t keys -x 60 -y 20
  wait_for_line 'This terminal is 60 x 20. Please make it at least 80 x 25' || fail "no notice with the size in a 60 x 20 terminal"
  tm send-keys -t keys -l x
  sleep 0.2
  tm resize-window -t keys -x 100 -y 30
  wait_for_line '^╔══ keyecho' || fail "screen not back after growing"
  check_key -l 98 b
  finish
}

# Signals: the terminal is put back, stopped or killed.
start stop "TERM=xterm-256color LC_ALL=C.UTF-8" && {
  pane_tty=$(tm display -p -t keys '#{pane_tty}')
  kill -TSTP "$(cat "$work/pid")"
  restored=no
  for i in $(seq 1 400); do
    if [ "$(stty -F "$pane_tty" -g)" = "$(cat "$work/before")" ]; then restored=yes; break; fi
    sleep 0.05
  done
  [ $restored = yes ] || fail "terminal not restored while stopped"
  kill -CONT "$(cat "$work/pid")"
  for i in $(seq 1 400); do
    stty -F "$pane_tty" -a | grep -qw -- -icanon && break
    sleep 0.05
  done
  stty -F "$pane_tty" -a | grep -qw -- -icanon || fail "raw mode not back after continuing"
  check_key F1 -59
  finish
}
for sig in TERM HUP SEGV ABRT; do
  start "SIG$sig" "TERM=xterm-256color LC_ALL=C.UTF-8" || continue
  kill -s "$sig" "$(cat "$work/pid")"
  if wait_for_line '^exit='; then
    screen | grep -qE '^exit=1[0-9][0-9] tty=restored' || fail "after SIG$sig: $(screen | grep '^exit=')"
  else
    fail "keyecho did not end on SIG$sig"
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal key checks passed"
