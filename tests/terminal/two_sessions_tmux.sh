#!/usr/bin/env bash
# Two sessions on one database at once: qnb in a real terminal (tmux) adds,
# imports and undoes the import while a headless qnb opens the same database,
# is told it is in use and may only read it; once the terminal's session has
# left, the headless one adds, imports and undoes in its turn. No address
# either one stored is lost or overwritten, and the index stays sound.
# Usage: two_sessions_tmux.sh PATH/TO/qnb   (make_demo is PATH/TO/tools/make_demo)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
qnb=$(realpath "$1")
bin=$(dirname "$qnb")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock="$work/tmux.sock"  # a private server, nothing left behind
trap 'tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; tmux -S "$sock" capture-pane -p -t t 2>/dev/null | sed 's/^/  | /'; exit 1; }


# The headless session: its keys, and what its screens showed.
headless() {
  printf '%s\n' "$1" >"$work/keys"
  (cd "$dir" && env -u NO_COLOR QNB_KEYS="$work/keys" QNB_SCREEN="$work/screen" "$qnb" DEMO)
  echo "$?" >"$work/exit"
}
headless_showed() { grep -qF -- "$1" "$work/screen"; }

dir="$work/db"
mkdir -p "$dir"
"$bin/tools/make_demo" "$dir" >/dev/null || fail "make_demo"
cp "$bin/qnb.hlp" "$dir/" || fail "no qnb.hlp beside qnb"
printf '"","Tina","","Termone"\r\n"","Tom","","Termtwo"\r\n' >"$dir/TERM.QNB"
printf '"","Hal","","Headone"\r\n"","Hugh","","Headtwo"\r\n' >"$dir/HEAD.QNB"

tmux_start "$sock" -x 80 -y 25 -s t \
  "cd '$dir' && env -u NO_COLOR TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$qnb' DEMO; echo qnb-exit=\$?; sleep 60"
wait_for "MAIN MENU" || fail "no main menu"

# The terminal's session adds an address and waits on the Add screen.
send A
wait_for "Display an Address" || fail "no Address Manager"
send A
wait_for "ADD ADDRESSES" || fail "no ADD ADDRESSES"
send Enter
send -l Ann
send Enter Enter
send -l Tmuxadd
send End
wait_for "[          ] [               ]   [ ]   [                    ]" || fail "the first address was not stored"

# Meanwhile the headless session: in use, read only; Add and Import refused.
headless '<SNAP> "Y" "A" "A" <SNAP> <ESC> <ESC> "T" "I" <SNAP> <ESC> <ESC> <ESC> "Y" <SPACE>'
headless_showed "QNB Database DEMO is in use by another session" || fail "the headless session was not told"
headless_showed "Database has read only access" || fail "the headless session could write"

# The terminal's session goes on: a second address, an import and its undo.
send Enter
send -l Bea
send Enter Enter
send -l Tmuxtwo
send End
wait_for "[          ] [               ]   [ ]   [                    ]" || fail "the second address was not stored"
send Escape
wait_for "Display an Address" || fail "ESC did not leave ADD ADDRESSES"
send Escape
wait_for "MAIN MENU" || fail "ESC did not leave the Address Manager"
send T
wait_for "TRANSFER MANAGER" || fail "no Transfer Manager"
send F
wait_for "TRANSFER FILE FORMAT" || fail "no format menu"
send J
wait_for "[ASCII Delimited]" || fail "the format was not chosen"
send I
wait_for "IMPORT file" || fail "no import prompt"
send C-c
send -l TERM.QNB
send Enter
wait_for "(Y/n)" || fail "no layout question"
send n
wait_for "END" || fail "no review screen"
send End
wait_for "Imported 2 addresses into database" || fail "the import did not end"
send Enter
wait_for "TRANSFER MANAGER" || fail "no Transfer Manager after the import"
send U
wait_for "UNDO the previous IMPORT" || fail "no undo question"
send y
wait_for "Previous IMPORT undone" || fail "the import was not undone"
send Enter
wait_for "TRANSFER MANAGER" || fail "no Transfer Manager after the undo"
send Escape
wait_for "MAIN MENU" || fail "ESC did not leave the Transfer Manager"
leave_qnb

# Now the headless session writes: no question; an address, an import, an undo.
headless '<SNAP> "A" "A" <TAB> "HAL" <TAB> <TAB> "HEADADD" <END> <ESC> <ESC>'\
' "T" "F" "J" "I" <C-C> "HEAD.QNB" <RET> "N" <END> <SNAP> <SPACE> "U" "Y" <SNAP> <SPACE> <ESC> <ESC> "N" "Y" <SPACE>'
[ "$(cat "$work/exit")" = 0 ] || fail "the headless session ended with $(cat "$work/exit")"
headless_showed "in use by another session" && fail "the lock outlived the terminal's session"
headless_showed "Imported 2 addresses into database" || fail "the headless import did not run"
headless_showed "Previous IMPORT undone" || fail "the headless undo did not run"

# Opened once more: the index is checked at open and found whole.
headless '<SNAP> <ESC> "Y" <SPACE>'
headless_showed "Lastname keys were damaged" && fail "the index was damaged"
for name in Tmuxadd Tmuxtwo HEADADD; do
  grep -qiF "$name" "$dir/DEMO.QN1" || fail "$name was lost"
done
# 300 demo addresses and three added at least (an undone import may give
# its numbers back).
next=$(od -An -tu2 -j14 -N2 "$dir/DEMO.QN1" | tr -d ' ')
[ "$next" -ge 304 ] || fail "next_address_number is only $next"
echo "ok"
