# Sourced by the terminal tests: a private tmux server for each pane, and
# waiting on what the pane shows.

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
