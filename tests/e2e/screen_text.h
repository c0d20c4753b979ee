// Reading the text of a screen dump: a row, the lines of a message box, and
// the bell count of its header.
#pragma once

#include <string>

#include "tests/e2e/run_qnb.h"

// Row r, 1-based as on the screen.
inline std::string row(const ScreenDump& d, int r) { return d.rows.at(static_cast<size_t>(r - 1)); }

// The line of a message box on row r, or "".
inline std::string box_line(const ScreenDump& d, int r_number) {
  const std::string r = row(d, r_number);
  const size_t open = r.find("\u2551");
  const size_t close = r.rfind("\u2551");
  if (open == std::string::npos || close == open) return "";
  std::string t = r.substr(open + 3, close - open - 3);
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The first line of a message box, or "".
inline std::string box_text(const ScreenDump& d) { return box_line(d, 11); }

inline int bells(const ScreenDump& d) { return std::stoi(d.header.substr(d.header.rfind(' ') + 1)); }
