#!/bin/sh
# The sqlite3 peer of a list build: loads CSV rows into a table of a database
# file and runs one counting query over them several times with the timer on.
#
#   bench/peers/sqlite3_select.sh CSV "CREATE TABLE a(...)" "SELECT ..." REPEAT
#
# Prints one line: "rows R median_seconds S": R the query's result, S the
# median over the runs of the processor time (user + system) sqlite3 reports
# for it, given to the microsecond where its real time is given to the ms.
set -eu
csv=$1
schema=$2
query=$3
repeat=$4
db="$csv.sqlite3"
rm -f "$db"
sqlite3 "$db" "$schema"
sqlite3 "$db" ".import --csv $csv a"
i=0
script=".timer on"
while [ "$i" -lt "$repeat" ]; do
  script="$script
$query"
  i=$((i + 1))
done
printf '%s\n' "$script" | sqlite3 "$db" | awk '
  /^Run Time:/ { t[n++] = $6 + $8; next }
  { rows = $0 }
  END {
    for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
    printf "rows %s median_seconds %.6f\n", rows, t[int(n / 2)]
  }'
rm -f "$db"
