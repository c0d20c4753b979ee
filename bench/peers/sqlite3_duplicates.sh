#!/bin/sh
# The sqlite3 peer of the duplicate search: the comparison keys of every
# address (a CSV of number, last, first, given, middle, house, street, zip,
# phone, as the program computes them) loaded into an indexed table, then
# the pairs of one person found with a self-join, by the same rule as
# same_person: the same last name; the same first name, or given name, or an
# initial of the other; middle initials that do not differ; and the same
# house and street (zip codes not differing) or the same zip and phone.
#
#   bench/peers/sqlite3_duplicates.sh CSV REPEAT
#
# Prints "rows PAIRS median_seconds S" (see sqlite3_select.sh); loading and
# indexing are not timed.
set -eu
names="a.last <> '' AND (a.middle = b.middle OR a.middle = '' OR b.middle = '')
 AND (a.first = b.first OR (a.first <> '' AND b.first <> '' AND a.given = b.given)
 OR (length(a.first) = 1 AND length(b.first) > 1
     AND (substr(b.first, 1, 1) = a.first OR substr(b.given, 1, 1) = a.first))
 OR (length(b.first) = 1 AND length(a.first) > 1
     AND (substr(a.first, 1, 1) = b.first OR substr(a.given, 1, 1) = b.first)))"
query="SELECT count(*) FROM (
 SELECT a.n, b.n FROM a JOIN a b ON a.last = b.last AND a.house = b.house AND a.street = b.street AND a.n < b.n
 WHERE (a.house <> '' OR a.street <> '') AND (a.zip5 = b.zip5 OR a.zip5 = '' OR b.zip5 = '') AND $names
 UNION
 SELECT a.n, b.n FROM a JOIN a b ON a.last = b.last AND a.zip5 = b.zip5 AND a.phone = b.phone AND a.n < b.n
 WHERE a.zip5 <> '' AND a.phone <> '' AND $names);"
schema="CREATE TABLE a(n INTEGER, last TEXT, first TEXT, given TEXT, middle TEXT, house TEXT, street TEXT,
 zip5 TEXT, phone TEXT);
 CREATE INDEX a_street ON a(last, house, street); CREATE INDEX a_phone ON a(last, zip5, phone);"
exec sh "$(dirname "$0")/sqlite3_select.sh" "$1" "$schema" "$(printf '%s' "$query" | tr '\n' ' ')" "$2"
