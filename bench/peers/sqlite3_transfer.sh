#!/bin/sh
# The sqlite3 peer of export and import: the same addresses as comma
# records, written out of a table or read into one.
#
#   bench/peers/sqlite3_transfer.sh load CSV DB     table a (21 columns) of DB from CSV, untimed
#   bench/peers/sqlite3_transfer.sh export DB OUT   every row of a as CSV into OUT
#   bench/peers/sqlite3_transfer.sh import CSV DB   a new table a with an index on the last
#                                                   name (column 4), then CSV imported into it
#   bench/peers/sqlite3_transfer.sh load-header CSV DB     the same from a file with a header row
#   bench/peers/sqlite3_transfer.sh export-header DB OUT   as export, with a header row
#   bench/peers/sqlite3_transfer.sh import-header CSV DB   as import, the header row passed over
# The caller times the export and import runs.
set -eu
columns="c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18,c19,c20,c21"
case $1 in
  load)
    rm -f "$3"
    sqlite3 "$3" "CREATE TABLE a($columns);" ".import --csv $2 a"
    ;;
  export)
    sqlite3 "$2" ".mode csv" ".output $3" "SELECT * FROM a;"
    ;;
  import)
    rm -f "$3"
    sqlite3 "$3" "CREATE TABLE a($columns); CREATE INDEX a_last ON a(c4);" ".import --csv $2 a"
    ;;
  load-header)
    rm -f "$3"
    sqlite3 "$3" "CREATE TABLE a($columns);" ".import --csv --skip 1 $2 a"
    ;;
  export-header)
    sqlite3 "$2" ".headers on" ".mode csv" ".output $3" "SELECT * FROM a;"
    ;;
  import-header)
    rm -f "$3"
    sqlite3 "$3" "CREATE TABLE a($columns); CREATE INDEX a_last ON a(c4);" ".import --csv --skip 1 $2 a"
    ;;
esac
