#!/usr/bin/env bash
# The pictures of docs/first_session.md come from tools/first-session-pictures:
# it runs through every step of the page on a fresh demo in tmux and draws
# each screen, and the page shows exactly the pictures it makes.
# Usage: first_session_pictures_tmux.sh QNB (the built qnb; its build tree)
set -u
qnb=$(realpath "$1")
build=$(dirname "$qnb")
top=$(cd "$(dirname "$0")/../.." && pwd)
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$top/tools/first-session-pictures" "$build" "$work/pictures" >"$work/log" 2>&1 ||
  { sed 's/^/  | /' "$work/log"; fail "the script did not go through the session"; }

made=$(cd "$work/pictures" && ls *.png | sort)
shown=$(grep -o '(pictures/[a-z-]*\.png)' "$top/docs/first_session.md" | sed 's/(pictures\/\(.*\))/\1/' | sort)
[ "$made" = "$shown" ] || fail "the page shows $(echo $shown), the script makes $(echo $made)"
committed=$(cd "$top/docs/pictures" && ls *.png | sort)
[ "$made" = "$committed" ] || fail "docs/pictures holds $(echo $committed), the script makes $(echo $made)"

# Each a PNG of the 80 x 25 screen at 10 x 20 pixels a cell.
for f in "$work"/pictures/*.png; do
  head=$(od -An -tx1 -N24 "$f" | tr -d ' \n')
  [ "${head:0:16}" = "89504e470d0a1a0a" ] || fail "$(basename "$f") is no PNG"
  [ "${head:32:16}" = "00000320000001f4" ] || fail "$(basename "$f") is not 800 x 500"
done
echo "the session's pictures are made"
