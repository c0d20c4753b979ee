// Help files built byte by byte from the layout: mark 20, the topic count,
// 60 context entries, 50-byte topic entries, then the NUL-ended lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct FixtureTopic {
  std::string title;
  std::vector<std::string> lines;
  int row = 0;
  int col = 0;
};

struct FixtureFile {
  std::vector<FixtureTopic> topics;
  std::map<int, int> contexts;  // entry k -> topic
  int stated_topics = -1;       // N as written; -1: the number of topics
};

inline void fixture_put16(std::string& out, size_t at, unsigned v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline std::string help_bytes(const FixtureFile& f) {
  const size_t n = f.topics.size();
  std::string out(123 + 50 * n, '\0');
  out[0] = 20;
  fixture_put16(out, 1, static_cast<unsigned>(f.stated_topics < 0 ? static_cast<int>(n) : f.stated_topics));
  for (const auto& [k, t] : f.contexts) fixture_put16(out, 3 + 2 * static_cast<size_t>(k), static_cast<unsigned>(t));
  for (size_t i = 0; i < n; ++i) {
    const FixtureTopic& t = f.topics[i];
    const size_t e = 123 + 50 * i;
    out.replace(e, t.title.size(), t.title);
    const uint32_t offset = static_cast<uint32_t>(out.size());
    fixture_put16(out, e + 41, offset & 0xFFFF);
    fixture_put16(out, e + 43, offset >> 16);
    fixture_put16(out, e + 45, static_cast<unsigned>(t.lines.size()));
    out[e + 47] = static_cast<char>(t.row);
    out[e + 48] = static_cast<char>(t.col);
    out[e + 49] = static_cast<char>(t.title.size());
    for (const std::string& line : t.lines) {
      out += line;
      out.push_back('\0');
    }
  }
  return out;
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// "Line 1" ... "Line n".
inline std::vector<std::string> numbered_lines(int n, const std::string& stem = "Line ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}
