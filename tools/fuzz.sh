#!/bin/sh
# Builds the fuzz targets of tests/fuzz (the help file reader of both
# programs, the database files and the operations on them, forms with label
# rendering, QNB.SET, macro files, the key-file parser and the terminal key
# decoder, list files, the import readers, comma files with a header and
# vCards, the comparison keys of the duplicate search, the label-stock
# catalogue and stock files) with clang,
# libFuzzer and AddressSanitizer, and runs each for a while.
#
#   tools/fuzz.sh [SECONDS] [BUILD_DIR]
#
# SECONDS per target (default 60); BUILD_DIR defaults to build-fuzz. The
# corpora stay in BUILD_DIR/corpus, and crashes in BUILD_DIR/crashes.
set -eu
seconds=${1:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$src/build-fuzz}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1"

cmake -S "$src" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags -fsanitize=fuzzer-no-link" -DBUILD_TESTING=OFF -DQNB_BENCH=OFF >/dev/null
ninja -C "$out" qnb_core qnb_helpfile helpc qnb_help >/dev/null

clang++ -std=c++20 -I"$src" $flags -fsanitize=fuzzer \
  "$src/tests/fuzz/manual_fuzz.cpp" "$src/manual/manual.cpp" "$out/libqnb_helpfile.a" -o "$out/manual_fuzz"
clang++ -std=c++20 -I"$src" $flags -fsanitize=fuzzer \
  "$src/tests/fuzz/help_manager_fuzz.cpp" "$out/libqnb_core.a" "$out/libqnb_helpfile.a" \
  $(pkg-config --libs ncursesw libutf8proc cairo fontconfig) -o "$out/help_manager_fuzz"
for target in database form database_ops settings macro key_script keys list comma_reader merge_reader fixed_reader worksheet_reader csv_reader vcard_reader duplicate_key label_stock; do
  clang++ -std=c++20 -I"$src" $(pkg-config --cflags cairo) $flags -fsanitize=fuzzer \
    "$src/tests/fuzz/${target}_fuzz.cpp" "$out/libqnb_core.a" "$out/libqnb_helpfile.a" \
    $(pkg-config --libs ncursesw libutf8proc cairo fontconfig) -o "$out/${target}_fuzz"
done

# Seeds: a small help file and the real one; the Help Manager's inputs start
# with a context byte and a few key bytes.
for target in manual help_manager database form database_ops settings macro key_script keys list comma_reader merge_reader fixed_reader worksheet_reader csv_reader vcard_reader duplicate_key label_stock; do
  mkdir -p "$out/corpus/$target"
done
mkdir -p "$out/crashes"
"$out/tools/helpc" "$out/seed.hlp" "$src/tests/fuzz/seed_help.txt"
cp "$out/seed.hlp" "$out/qnb.hlp" "$out/corpus/manual/"
for f in seed qnb; do
  { printf '\025\006\001\001\004\003\003\002'; cat "$out/$f.hlp"; } > "$out/corpus/help_manager/$f"
done

# The database seed: lengths of the .QN1 and .QN2 parts, then an empty
# database of 10 addresses.
{
  printf '\100\000\334\000'
  printf '\012\000\012\000\000\000\000\000\000\000\001\000\000\000\001\000\000\000\000\024'
  head -c 44 /dev/zero
  for i in 1 2 3 4 5 6 7 8 9 10; do printf '\000                   \000\000'; done
  printf '%30s' ''
} > "$out/corpus/database/empty"

# The form seeds: an address (300 bytes) and its number, then each bundled form.
ninja -C "$out" qnb_forms >/dev/null
for f in "$out"/forms/*.FRM; do
  { printf '%-10s%-15sQ%-20s%-30s%-30s%-30s%-20sIL606016789%-10s%-4s%-119s' \
      Dr. John Smith '1 Main St' '' 'Apt 4' Springfield '(800)555' XY ''; printf '\052\000'; cat "$f"; } \
    > "$out/corpus/form/$(basename "$f")"
done

# The other targets start from a few inputs of their own kind.
cat "$src/tests/fuzz/seed_label_stock.xml" > "$out/corpus/label_stock/templates"
printf '\024\001\006\001' > "$out/corpus/database_ops/ops"
printf '\024\000\000\000' > "$out/corpus/settings/short"
printf '\024ab\027x\020\244' > "$out/corpus/macro/keys"
printf '"abc" <RET> ~<ESC> <SNAP> <LPT1:90> # note\n<K:-126>' > "$out/corpus/key_script/script"
printf '\033[A\033OP\033[15~\033[1;5H\303\251a\033' > "$out/corpus/keys/sequences"
# Import files: two layout bytes, then a small file of each family.
printf '\024\003"Mr","John",Smith\r\nx,"a, b"\n\032' > "$out/corpus/comma_reader/lines"
printf '\024\003John\022\nSmith\022\n\005\nMary\022\n\005\n\032' > "$out/corpus/merge_reader/records"
printf 'First Name,Last Name,Notes\r\nJohn,Smith,"Likes ""big""\r\nprint"\r\n\r\n' > "$out/corpus/csv_reader/contacts"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J\r\nADR;HOME:;;1 Main\\nApt 2;X;IL;62701-1234\r\n TEL;HOME:555-1234\r\nEND:VCARD\r\n' > "$out/corpus/vcard_reader/card"
printf '\024\003Mr        John           \r\n\032' > "$out/corpus/fixed_reader/records"
{ printf '\024\003'; cat "$src/tests/transfer/fixtures/people.wk1"; } > "$out/corpus/worksheet_reader/people"

# The list seed: next address 10, no choices, then a list of MAIL by criteria
# (S = NY) with entries 3 and 0.
{
  printf '\012\000\000'
  printf '\001MAIL\000\000\000\000\000\000\000\000\000        \024\000'
  printf 'S\001NY                  E '
  printf '%216s' ''
  printf '\002\000\003\000\000\000'
} > "$out/corpus/list/seed"

for target in manual help_manager database form database_ops settings macro key_script keys list comma_reader merge_reader fixed_reader worksheet_reader csv_reader vcard_reader duplicate_key label_stock; do
  echo "fuzzing $target for $seconds s"
  "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$out/crashes/" "$out/corpus/$target" 2>&1 | tail -n 3
done
