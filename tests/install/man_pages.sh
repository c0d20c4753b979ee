#!/usr/bin/env bash
# The man pages format without a warning from man or groff, and name what
# they must: the switches, the environment and the exit codes.
# Usage: man_pages.sh DIR VERSION   (the pages as the build made them)
set -u
dir=$1
version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v man >/dev/null || { echo "skipped: no man"; exit 77; }

err=$(mktemp)
trap 'rm -f "$err"' EXIT
for page in "$dir/qnb.1" "$dir/qnbman.1"; do
  name=$(basename "$page")
  # man exits 0 on warnings; they come on standard error.
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$err") || fail "$name: man failed"
  [ -s "$err" ] && fail "$name: $(cat "$err")"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<<"$out" || fail "$name: no section $section"
  done
done

out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$dir/qnb.1" 2>/dev/null)
for word in /P /M /C /S /X /D /0 @name --help --version QNB_DRIVE_A QNB_LPT1 NO_COLOR QNB_KEYS \
  "Alt-1 ... Alt-9, Alt-0" Shift-F9 qnb.hlp 255 KEYS PRINTING ENVIRONMENT FILES "qnb $version" \
  COMMANDS "qnb import" "qnb export" "qnb list" "qnb update" "qnb sort" "qnb print" "qnb zip-report" "qnb check" \
  "qnb duplicates" "qnb households" "qnb form" "qnb stock"; do
  grep -qF -- "$word" <<<"$out" || fail "qnb.1 does not mention $word"
done

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "man pages format cleanly"
