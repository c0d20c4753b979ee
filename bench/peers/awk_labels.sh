#!/bin/sh
# The awk peer of printing labels to a disk file: reads addresses from a
# comma file (first,last,street,city,state,zip) and writes the text the
# bench's form gives: 3 labels of 27 columns a row, 6 lines a label, a left
# margin of 2, CR LF line ends and a form feed after every 60 lines.
#
#   bench/peers/awk_labels.sh INPUT.CSV OUTPUT
LC_ALL=C exec awk -F, '
  BEGIN { filled = 0; rows = 0 }
  function pad(s, n) { return substr(sprintf("%-" n "s", s), 1, n) }
  function flush_row(   r, c, line) {
    for (r = 0; r < 6; r++) {
      line = "  "
      for (c = 0; c < 3; c++) line = line pad(label[c, r], 27)
      printf "%s\r\n", line
    }
    delete label
    filled = 0
    if (++rows % 10 == 0) printf "\f"
  }
  {
    label[filled, 0] = " " pad($1, 10) " " pad($2, 14)
    label[filled, 1] = " " pad($3, 25)
    label[filled, 2] = " " pad($4, 14) " " pad($5, 2) " " pad($6, 5)
    if (++filled == 3) flush_row()
  }
  END { if (filled > 0) flush_row() }
' "$1" > "$2"
