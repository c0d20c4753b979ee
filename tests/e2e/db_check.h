// Reading a database's three files back in a test, byte by byte from the
// layouts: control fields, address fields, long fields, and whether every
// last-name chain holds exactly the present addresses of its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace db_check {

struct DbFiles {
  std::string qn1, qn2, qn3;
};

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline DbFiles read_database(const std::filesystem::path& dir, const std::string& name = "MAIL") {
  return {read_bytes(dir / (name + ".QN1")), read_bytes(dir / (name + ".QN2")), read_bytes(dir / (name + ".QN3"))};
}

inline unsigned u16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8;
}
inline uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }

// Control record fields.
inline unsigned unique_lastnames(const DbFiles& d) { return u16(d.qn1, 4); }
inline uint32_t next_long_field(const DbFiles& d) { return u32(d.qn1, 10); }
inline unsigned next_address_number(const DbFiles& d) { return u16(d.qn1, 14); }
inline uint32_t change_counter(const DbFiles& d) { return u32(d.qn1, 25); }
inline unsigned records_in_file(const DbFiles& d) { return static_cast<unsigned>((d.qn1.size() - 64) / 148); }

inline std::string record(const DbFiles& d, unsigned n) { return d.qn1.substr(64 + (n - 1) * 148, 148); }
inline unsigned status(const DbFiles& d, unsigned n) { return static_cast<unsigned char>(record(d, n)[123]); }

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text of a long field (0-4: street lines 2 and 3, comment lines 1-3).
inline std::string long_field(const DbFiles& d, unsigned n, int i) {
  const uint32_t k = u32(record(d, n), 128 + 4 * static_cast<size_t>(i));
  if (k == 0) return "";
  if (k * 30 > d.qn3.size()) return "<past the file>";
  return trimmed(d.qn3.substr((k - 1) * 30, 30));
}

// "Title|First|Middle|Last|Street1|City|State|Zip9|Phone10|Lists|Street2|Street3|C1|C2|C3", blanks trimmed.
inline std::string address(const DbFiles& d, unsigned n) {
  const std::string r = record(d, n);
  static constexpr int k_short[][2] = {{0, 10}, {10, 15}, {25, 1}, {26, 20}, {46, 30},
                                       {76, 20}, {96, 2}, {98, 9}, {107, 10}, {117, 4}};
  std::string out;
  for (const auto& f : k_short) out += trimmed(r.substr(static_cast<size_t>(f[0]), static_cast<size_t>(f[1]))) + "|";
  for (int i = 0; i < 5; ++i) out += long_field(d, n, i) + (i < 4 ? "|" : "");
  return out;
}

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// "" when every key slot in use heads a chain of present addresses of its
// name, each present address with a last name is in its chain once, and the
// control record counts the names in use; else what is wrong.
inline std::string chains_problem(const DbFiles& d) {
  const unsigned addresses = std::min(next_address_number(d) - 1, records_in_file(d));
  std::set<unsigned> seen;
  unsigned names = 0;
  for (size_t slot = 0; slot * 22 + 22 <= d.qn2.size(); ++slot) {
    const std::string key = d.qn2.substr(slot * 22, 22);
    if (key[0] == 0 || key[0] == 2) continue;
    ++names;
    const std::string name = key.substr(0, 20);
    for (unsigned p = u16(key, 20), steps = 0; p != 0; p = u16(record(d, p), 126)) {
      if (p > addresses || ++steps > addresses) return "chain of " + trimmed(name) + " runs wild at " + std::to_string(p);
      if (status(d, p) == 2) return "deleted address " + std::to_string(p) + " in chain " + trimmed(name);
      if (upper(record(d, p).substr(26, 20)) != name) return "address " + std::to_string(p) + " in chain " + trimmed(name);
      if (u16(record(d, p), 124) != slot + 1) return "address " + std::to_string(p) + " names another slot";
      if (!seen.insert(p).second) return "address " + std::to_string(p) + " twice in chains";
    }
  }
  for (unsigned n = 1; n <= addresses; ++n)
    if (status(d, n) != 2 && trimmed(record(d, n).substr(26, 20)) != "" && !seen.count(n))
      return "address " + std::to_string(n) + " in no chain";
  if (names != unique_lastnames(d)) return "unique_lastnames is " + std::to_string(unique_lastnames(d));
  return "";
}

}  // namespace db_check
