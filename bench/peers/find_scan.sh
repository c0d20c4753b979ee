#!/usr/bin/env bash
# The peer of address_find_bench's full scan: sqlite3 doing the same work on
# the same data. 65,000 (or $1) records of 148 characters laid out as the
# benchmark's addresses (city Springfield at offset 76), no index, and a
# case-blind compare of the 20 characters of the city with a city no record
# has. Prints the median of 15 runs in milliseconds.
set -euo pipefail
count=${1:-65000}
command -v sqlite3 >/dev/null || { echo "no sqlite3"; exit 77; }
sql=$(cat <<SQL
CREATE TABLE a(rec TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $count)
INSERT INTO a SELECT
  printf('%-10s%-15s%-1s%-20s%-30s%-20s%-2s%-9s%-10s%-4s%-27s',
         '', 'Reader', '', 'Qson' || (i % 2000), i || ' Long Street', 'Springfield', 'NY', '12345', '', '', '')
FROM n;
.timer on
$(for _ in $(seq 15); do echo "SELECT rowid FROM a WHERE upper(substr(rec, 77, 20)) = 'SHELBYVILLE         ' LIMIT 1;"; done)
SQL
)
sqlite3 :memory: <<<"$sql" | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | sort -n | sed -n '8p' |
  awk '{ printf "sqlite3 full scan of %d records: %.2f ms (median of 15)\n", '"$count"', $1 * 1000 }'
