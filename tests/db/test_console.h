// Message boxes under test: a headless console whose every key is ESC (or
// the keys given), with a screen dump just before each key is read, so the
// texts of the boxes shown can be read back.
#pragma once

#include <string>
#include <vector>

#include "tests/shell/headless_fixture.h"
#include "tests/shell/screen_dump.h"

inline std::string esc_keys(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "<SNAP> <ESC> ";
  return keys;
}

inline bool start_test_console(const std::string& keys = esc_keys(50)) { return start_headless(keys); }

// The first line of every box that waited for a key, in order.
inline std::vector<std::string> messages_shown() {
  std::vector<std::string> texts;
  for (const ScreenDump& d : parse_dumps(headless_dumps())) {
    if (d.header.rfind("--- snap", 0) != 0 || d.rows.size() < 11) continue;
    std::string row = d.rows[10];
    // The box's side lines are not part of the text.
    for (size_t at; (at = row.find("\u2551")) != std::string::npos;) row.replace(at, 3, " ");
    const size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    texts.push_back(row.substr(first, row.find_last_not_of(' ') - first + 1));
  }
  return texts;
}
