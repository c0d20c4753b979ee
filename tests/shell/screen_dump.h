// Reads the headless console's screen dumps back into rows and attributes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

struct ScreenDump {
  std::string header;
  std::vector<std::string> rows;   // 25 rows of UTF-8, trailing blanks removed
  std::vector<std::string> attrs;  // 25 rows of 160 hex digits, when dumped
};

inline std::vector<ScreenDump> parse_dumps(const std::string& text) {
  std::vector<ScreenDump> dumps;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("--- ", 0) == 0) {
      dumps.push_back({line, {}, {}});
    } else if (!dumps.empty()) {
      if (dumps.back().rows.size() < 25)
        dumps.back().rows.push_back(line);
      else
        dumps.back().attrs.push_back(line);
    }
  }
  return dumps;
}

// The attribute of (row, col), 1-based, from a dump with attributes.
inline int dump_attr(const ScreenDump& d, int row, int col) {
  return std::stoi(d.attrs.at(row - 1).substr((col - 1) * 2, 2), nullptr, 16);
}
