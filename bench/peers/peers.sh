#!/usr/bin/env bash
# qnb beside its peers, whole processes, at 6,500 and 65,000 addresses: the
# Release qnb on the headless console doing a job as a user does it, and
# sqlite3, GNU sort or awk doing the same job on the same addresses. Each
# job runs in PAIRS alternating pairs (qnb, peer, qnb, peer, ...) in this
# one session, so that a busy machine weighs on both alike; the table gives
# the median time of each side and the median of the pairs' ratios, and how
# each side grows from 6,500 to 65,000 net of its start-up (10x is linear).
#
#   bench/peers/peers.sh [PAIRS]      (default 7; builds build-release)
#   PEERS_JOBS="import" bench/peers/peers.sh 9   (some of the jobs)
set -euo pipefail
pairs=${1:-7}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
for tool in sqlite3 sort awk; do command -v $tool >/dev/null || { echo "peers: $tool is needed" >&2; exit 77; }; done

build=$top/build-release
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target qnb qnb_help >/dev/null
qnb=$build/qnb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs qnb in directory $1 with the key script $2; the program must end
# normally (exit code 0), having gone through every key.
run_qnb() {
  printf '%s\n' "$2" > "$1/.keys"
  # The screen goes nowhere: a dump rewritten each run would cost qnb a
  # truncation the peers do not pay.
  (cd "$1" && QNB_KEYS=.keys QNB_SCREEN=/dev/null "$qnb" MAIL) || { echo "peers: qnb failed in $1: $2" >&2; exit 1; }
}

# Milliseconds taken by the command, to 0.01.
time_ms() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The addresses: first and last name (2,000 last names), street, a Street
# line 2 on every fourth, city, state (NY on every tenth) and zip code (9,000
# of them), in the comma format qnb imports and exports.
make_addresses() {
  awk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++) {
      s2 = (i % 4 == 0) ? "Apt " i : ""
      st = (i % 10 == 0) ? "NY" : "CA"
      printf "\"\",\"Person%d\",\"\",\"Reader%d\",\"%d Long Street\",\"%s\",\"\",\"Springfield\",\"%s\",\"%05d\"", \
             i, (i * 7) % 2000, i, s2, st, 10000 + (i * 7919) % 9000
      printf ",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
    }
  }'
}

# The 3-across form of the awk label peer (awk_labels.sh): 27 columns, 6
# lines, a left margin of 2, 60 lines a page.
write_form() {
  {
    printf '\024\000%-40s30270006026000' "Bench labels"
    printf '%-27s' " FFFFFFFFFF LLLLLLLLLLLLLL" " 1111111111111111111111111" " CCCCCCCCCCCCCC SS ZZZZZ" "" "" ""
  } > "$1/LABELS.FRM"
}

# Leaving from the main menu: no QNB.SET names the database, so the
# program offers to save the settings first.
readonly k_quit='<ESC> "N" "Y" <SPACE>'
readonly k_comma='"T" "F" "J"'

setup_size() {
  local n=$1 dir=$work/$n
  mkdir -p "$dir/db" "$dir/empty" "$dir/import"
  cp "$build/qnb.hlp" "$dir/db/"
  make_addresses "$n" > "$dir/PEOPLE.QNB"
  # An empty database for every size, installed by qnb.
  cp "$build/qnb.hlp" "$dir/empty/"
  run_qnb "$dir/empty" "\"Y\" <RET> \"$n\" <END> <SPACE> <SPACE> $k_quit"
  cp "$dir/empty"/MAIL.QN* "$dir/db/"
  cp "$dir/PEOPLE.QNB" "$dir/db/"
  run_qnb "$dir/db" "$k_comma \"D\" \"N\" <SPACE> \"I\" \"PEOPLE\" <RET> \"N\" <END> <SPACE> <ESC> $k_quit"
  run_qnb "$dir/db" "\"L\" \"C\" \"ALL\" <RET> \"A\" \"Y\" <SPACE> <ESC> $k_quit"
  cp "$dir/db/ALL.LST" "$dir/db/ZIP.LST"
  run_qnb "$dir/db" "\"L\" \"S\" \"Z\" <RET> \"Z\" \"A\" <END> <SPACE> <ESC> $k_quit"
  write_form "$dir/db"
  # The peers' inputs: the same addresses in a table, the sort keys as
  # lines (upper case, as the sort compares them), the label fields.
  sqlite3 "$dir/peer.db" "CREATE TABLE a(c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18,c19,c20,c21);" \
    ".import --csv $dir/PEOPLE.QNB a"
  awk -F'","' '{ printf "%-15.15s%-15.15s%d\n", toupper($4), toupper($2), NR }' "$dir/PEOPLE.QNB" > "$dir/name_keys"
  awk -F'","' '{ printf "%-5.5s    %d\n", $10, NR }' "$dir/PEOPLE.QNB" > "$dir/zip_keys"
  sort -o "$dir/zips_sorted" "$dir/zip_keys"
  awk -F'","' '{ printf "%s,%s,%s,%s,%s,%s\n", $2, $4, $5, $8, $9, $10 }' "$dir/PEOPLE.QNB" > "$dir/labels.csv"
}

# Each job: what qnb does (a function of the data directory) and its peer.
qnb_open() { run_qnb "$1/db" "$k_quit"; }
peer_open() { sqlite3 "$1/peer.db" "SELECT count(*) FROM a;"; }

qnb_find() {
  run_qnb "$1/db" '"A" "D" <F1> <HOME> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <C-C> "SHELBYVILLE" <F8> <ESC> <ESC> <ESC> '"$k_quit"
}
peer_find() { sqlite3 "$1/peer.db" "SELECT rowid FROM a WHERE c8 LIKE 'SHELBYVILLE' LIMIT 1;"; }

qnb_select() {
  rm -f "$1/db/NY.LST"
  run_qnb "$1/db" "\"L\" \"C\" \"NY\" <RET> \"A\" \"N\" \"S\" \"=\" <RET> \"NY\" <END> <SPACE> <ESC> $k_quit"
}
peer_select() { sqlite3 "$1/peer.db" "DROP TABLE IF EXISTS ny; CREATE TABLE ny AS SELECT rowid AS n FROM a WHERE c9 = 'NY';"; }

qnb_sort_name() { run_qnb "$1/db" "\"L\" \"S\" \"B\" <RET> \"L\" \"A\" \"F\" \"A\" <END> <SPACE> <ESC> $k_quit"; }
peer_sort_name() { LC_ALL=C sort -o "$1/name_sorted" "$1/name_keys"; }

qnb_sort_zip() { run_qnb "$1/db" "\"L\" \"S\" \"B\" <RET> \"Z\" \"A\" <END> <SPACE> <ESC> $k_quit"; }
peer_sort_zip() { LC_ALL=C sort -o "$1/zip_sorted" "$1/zip_keys"; }

qnb_import() {
  run_qnb "$1/import" "$k_comma \"D\" \"N\" <SPACE> \"I\" \"PEOPLE\" <RET> \"N\" <END> <SPACE> <ESC> $k_quit"
}
peer_import() { sh "$here/sqlite3_transfer.sh" import "$1/PEOPLE.QNB" "$1/import.db"; }

qnb_labels() { run_qnb "$1/db" "\"P\" <RET> <RET> \"Y\" \"P\" \"D\" \"LABELS\" <RET> <RET> <ESC> $k_quit"; }
peer_labels() { sh "$here/awk_labels.sh" "$1/labels.csv" "$1/awk_labels.txt"; }

qnb_zips() { run_qnb "$1/db" "\"P\" \"Z\" <RET> <RET> \"Y\" \"Z\" \"D\" \"ZIPS\" <RET> <RET> <ESC> $k_quit"; }
peer_zips() {
  LC_ALL=C awk '{ z = substr($0, 1, 9) } z != p && NR > 1 { printf "%-10s %5u\r\n", p, c; t += c; c = 0 }
    { p = z; c++ } END { printf "%-10s %5u\r\n\r\nTOTAL:     %5u\f", p, c, t + c }' "$1/zips_sorted" > "$1/awk_zips.txt"
}

qnb_export() { run_qnb "$1/db" "$k_comma \"E\" \"OUT\" <RET> <RET> \"N\" <SPACE> <ESC> $k_quit"; }
peer_export() { sh "$here/sqlite3_transfer.sh" export "$1/peer.db" "$1/export.csv"; }

# Left as each job expects to find it, untimed.
prepare() {
  local job=$1 dir=$2
  case $job in
    sort_name | sort_zip) cp "$dir/db/ALL.LST" "$dir/db/BYNAME.LST" ;;
    import) rm -f "$dir/import"/*; cp "$dir/empty"/MAIL.QN* "$dir/empty/qnb.hlp" "$dir/PEOPLE.QNB" "$dir/import/"; rm -f "$dir/import.db" ;;
    labels) rm -f "$dir/db/LABELS.OUT" ;;
    zips) rm -f "$dir/db/ZIPS.OUT" ;;
    export) rm -f "$dir/db/OUT.QNB" ;;
  esac
}

# Start-up, for the growth net of it: qnb opening and leaving a database
# of no addresses, and each peer on nothing.
startup_dir=$work/startup
mkdir -p "$startup_dir"
cp "$build/qnb.hlp" "$startup_dir/"
run_qnb "$startup_dir" "\"Y\" <RET> \"10\" <END> <SPACE> <SPACE> $k_quit"
: > "$work/nothing"
startup_of() {
  case $1 in
    qnb) run_qnb "$startup_dir" "$k_quit" ;;
    sqlite3) sqlite3 :memory: "SELECT 1;" ;;
    sort) LC_ALL=C sort -o "$work/nothing.out" "$work/nothing" ;;
    awk) awk '{ print }' "$work/nothing" ;;
  esac
}
for tool in qnb sqlite3 sort awk; do
  for _ in $(seq "$pairs"); do time_ms startup_of $tool; echo; done | median > "$work/startup_$tool"
done

# PEERS_JOBS: some of the jobs only, e.g. PEERS_JOBS="import export".
jobs=(${PEERS_JOBS:-open find select sort_name sort_zip import labels zips export})
declare -A title=([open]="open and quit" [find]="Find, no match" [select]="automatic list S = NY"
  [sort_name]="sort Last, First" [sort_zip]="sort Zip" [import]="import comma file"
  [labels]="labels 3 across to disk" [zips]="zip code report" [export]="export comma file")
declare -A peer=([open]="sqlite3 count(*)" [find]="sqlite3 full scan with LIKE" [select]="sqlite3 CREATE TABLE AS SELECT"
  [sort_name]="GNU sort" [sort_zip]="GNU sort" [import]="sqlite3 .import, index on the last name"
  [labels]="awk" [zips]="awk" [export]="sqlite3 .mode csv")
declare -A peer_tool=([open]=sqlite3 [find]=sqlite3 [select]=sqlite3 [sort_name]=sort [sort_zip]=sort
  [import]=sqlite3 [labels]=awk [zips]=awk [export]=sqlite3)

for n in 6500 65000; do
  setup_size "$n"
  for job in "${jobs[@]}"; do
    : > "$work/$n.$job.qnb"
    : > "$work/$n.$job.peer"
    : > "$work/$n.$job.ratio"
    for _ in $(seq "$pairs"); do
      prepare "$job" "$work/$n"
      q=$(time_ms "qnb_$job" "$work/$n")
      p=$(time_ms "peer_$job" "$work/$n")
      echo "$q" >> "$work/$n.$job.qnb"
      echo "$p" >> "$work/$n.$job.peer"
      awk -v q="$q" -v p="$p" 'BEGIN { printf "%.4f\n", q / p }' >> "$work/$n.$job.ratio"
    done
  done
done

qs=$(cat "$work/startup_qnb")
printf 'Release qnb, %s pairs a job, load average %s; start-up: qnb %s ms, sqlite3 %s, sort %s, awk %s ms\n\n' \
  "$pairs" "$(cut -d' ' -f1 /proc/loadavg)" "$qs" "$(cat "$work/startup_sqlite3")" "$(cat "$work/startup_sort")" \
  "$(cat "$work/startup_awk")"
echo "| job | peer | qnb / peer at 65,000 | at 6,500 | qnb ms (6,500 / 65,000) | peer ms (6,500 / 65,000) | growth qnb | growth peer |"
echo "|---|---|---|---|---|---|---|---|"
for job in "${jobs[@]}"; do
  q1=$(median < "$work/6500.$job.qnb"); q2=$(median < "$work/65000.$job.qnb")
  p1=$(median < "$work/6500.$job.peer"); p2=$(median < "$work/65000.$job.peer")
  r1=$(median < "$work/6500.$job.ratio"); r2=$(median < "$work/65000.$job.ratio")
  ps=$(cat "$work/startup_${peer_tool[$job]}")
  awk -v t="${title[$job]}" -v pe="${peer[$job]}" -v r1="$r1" -v r2="$r2" -v q1="$q1" -v q2="$q2" -v p1="$p1" \
    -v p2="$p2" -v qs="$qs" -v ps="$ps" 'function growth(a, b, s) { return (a - s > 0.05) ? sprintf("%.1fx", (b - s) / (a - s)) : "-" }
    BEGIN { printf "| %s | %s | %.2fx | %.2fx | %.1f / %.1f | %.1f / %.1f | %s | %s |\n", t, pe, r2, r1, q1, q2, p1, p2,
            growth(q1, q2, qs), growth(p1, p2, ps) }'
done
