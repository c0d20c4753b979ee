#!/usr/bin/env bash
# tools/check-layers on small trees: includes that point down, sideways to
# the help context numbers or from the main file pass; one that points up
# fails and is named.
# Usage: check_layers_test.sh PATH/TO/tools/check-layers
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{platform,shell,help,db,address,lists,print}
echo '#include "platform/video.h"' > "$work/shell/menu.cpp"
printf '#include "shell/menu.h"\n#include "db/records.h"\n' > "$work/address/find.cpp"
echo '#include "help/help_contexts.h"' > "$work/shell/file_names.cpp"
echo '#include "print/quick_print.h"' > "$work/shell/qnb_program.cpp"
bash "$check" "$work" >/dev/null || { echo "FAIL: a tree whose includes point down was refused"; exit 1; }
printf '#include <cstdint>\n  #  include "address/find.h"  // up\n' > "$work/db/records.cpp"
out=$(bash "$check" "$work") && { echo "FAIL: an include that points up passed"; exit 1; }
grep -q 'db/records.cpp includes address/find.h' <<<"$out" || { echo "FAIL: not named: $out"; exit 1; }
rm "$work/db/records.cpp"
bash "$check" "$work" >/dev/null || { echo "FAIL: the tree passed before was refused"; exit 1; }
echo 'const auto at = 64 + (n - 1) * k_address_record_size;' > "$work/print/zip.cpp"
out=$(bash "$check" "$work") && { echo "FAIL: the record size named outside db/ passed"; exit 1; }
grep -q 'print/zip.cpp:1' <<<"$out" || { echo "FAIL: not named: $out"; exit 1; }
echo ok
