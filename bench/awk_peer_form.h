// The form bench/peers/awk_labels.sh copies: first and last name, street,
// city, state and zip code on 27-column labels of 6 lines, 3 across, a left
// margin of 2 and 60 lines a page.
#pragma once

#include "tests/e2e/print_files.h"

inline TestForm awk_peer_form() {
  TestForm f;
  f.across = 3;
  f.width = 27;
  f.left_margin = 2;
  f.lines_per_page = 60;
  f.layout = {" FFFFFFFFFF LLLLLLLLLLLLLL", " 1111111111111111111111111", " CCCCCCCCCCCCCC SS ZZZZZ", "", "", ""};
  return f;
}
