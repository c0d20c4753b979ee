#!/usr/bin/env bash
# A command in a real terminal: its progress redrawn on one line of standard
# error, cleared before the summary; nothing of it when standard error is a
# file or with --quiet.
# Usage: command_progress_tmux.sh PATH/TO/qnb   (make_demo is PATH/TO/tools/make_demo)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
qnb=$(realpath "$1")
bin=$(dirname "$qnb")
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
sock="$work/tmux.sock"  # a private server, nothing left behind
trap 'tmux -S "$sock" kill-server 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; tail -c 600 "$work/pane.log" 2>/dev/null | cat -v | sed 's/^/  | /'; exit 1; }

"$bin/tools/make_demo" "$work" >/dev/null || fail "make_demo"
# 40,000 people of ten last names: long enough to be drawn a few times.
awk 'BEGIN { for (i = 1; i <= 40000; i++) printf "\"\",\"First%d\",\"\",\"Name%d\",\"%d Main St\"\r\n", i, i % 10, i }' \
  >"$work/people.txt"

tmux_start "$sock" -x 80 -y 25 -s t "env PS1='$ ' bash --noprofile --norc"
tmux -S "$sock" pipe-pane -o -t t "cat >> '$work/pane.log'"
tmux -S "$sock" send-keys -t t "cd '$work' && '$qnb' import --format=comma --duplicates=add DEMO people.txt; echo job-done-\$?" Enter
for _ in $(seq 1 600); do
  grep -qE "job-done-[0-9]" "$work/pane.log" 2>/dev/null && break
  sleep 0.05
done
grep -qF "job-done-0" "$work/pane.log" || fail "the import did not end with 0"
grep -qaF $'\rimporting ' "$work/pane.log" || fail "no progress line was drawn"
# At most ten a second, not one for every address.
[ "$(grep -aoF $'\rimporting ' "$work/pane.log" | wc -l)" -lt 200 ] || fail "the progress line was drawn for every address"
grep -qaF $'\r\033[Kimported 40,000 addresses' "$work/pane.log" || fail "the progress line was not cleared before the summary"

# Standard error a file, or --quiet: the summary alone.
(cd "$work" && "$qnb" export --format=comma DEMO ALL - >/dev/null 2>"$work/err.txt") || fail "export failed"
grep -qaF $'\r' "$work/err.txt" && fail "a progress line in a file: $(cat -A "$work/err.txt" | head -c 300)"
[ "$(tail -1 "$work/err.txt")" = "exported 40,294 addresses of list ALL to standard output" ] ||
  fail "stderr as a file: $(cat -A "$work/err.txt" | head -c 300)"
tmux -S "$sock" send-keys -t t "'$qnb' export --quiet --format=comma DEMO ALL out.txt; echo quiet-done-\$?" Enter
for _ in $(seq 1 600); do
  grep -qE "quiet-done-[0-9]" "$work/pane.log" 2>/dev/null && break
  sleep 0.05
done
grep -qF "quiet-done-0" "$work/pane.log" || fail "the quiet export did not end with 0"
tail -c 400 "$work/pane.log" | grep -qaF $'\rexporting ' && fail "--quiet drew a progress line"
echo "command progress in a terminal works"
