# Sourced by the terminal tests: a private tmux server for each pane, waiting
# on what the pane shows, keys for it, and leaving qnb.

# tmux_start SOCKET NEW-SESSION-ARGUMENTS...
# starts a private tmux server on SOCKET with one detached session. On a
# loaded machine a server is now and then lost as it starts ("server exited
# unexpectedly"), which says nothing of the program under test; the socket is
# cleared then and the server started again, three times at most.
# tmux_flags, an array a test may set, holds options for every tmux command.
tmux_start() {
  local sock=$1 try
  shift
  for try in 1 2 3; do
    tmux "${tmux_flags[@]}" -S "$sock" -f /dev/null new-session -d "$@" && return 0
    tmux -S "$sock" kill-server 2>/dev/null
    rm -f "$sock"
    sleep 1
  done
  echo "tmux would not start a server on $sock" >&2
  return 1
}

# wait_for TEXT polls pane t of the server on $sock until it shows TEXT.
# Bounded at about a minute: on a loaded machine a step that syncs the
# database to disk has taken longer than 20 s.
wait_for() {
  for _ in $(seq 1 1200); do
    tmux -S "$sock" capture-pane -p -t t 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

send() { tmux -S "$sock" send-keys -t t "$@"; }

# From the main menu, qnb is left as a user leaves it: ESC, no to saving
# changed settings when that is asked, yes to leaving, the closing message
# and Enter; qnb must then end with 0. fail is the test's own.
leave_qnb() {
  send Escape
  wait_for "(Y/n)?" || fail "no question on leaving"
  if tmux -S "$sock" capture-pane -p -t t | grep -qF "Do you want to save them"; then
    send n
    wait_for "Do you wish to exit QNB (Y/n)?" || fail "no exit question"
  fi
  send y
  wait_for "DON'T FORGET TO BACKUP YOUR DATA!" || fail "no closing message"
  send Enter
  wait_for "qnb-exit=0" || fail "qnb did not end with 0"
}
