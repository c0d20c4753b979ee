// What the transfer benchmarks share: timing a peer's command, the empty
// database B:\IMP that an import fills, and the last names of their files.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"

inline double run_once(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of three runs, as the machine may be busy with other work.
inline double run_seconds(const std::string& command) {
  double t[3];
  for (double& x : t)
    if ((x = run_once(command)) < 0) return -1;
  std::sort(t, t + 3);
  return t[1];
}

inline std::string peer(const std::string& args) {
  return std::string("sh '") + QNB_PEERS + "/sqlite3_transfer.sh' " + args;
}

inline void empty_database(int count) {
  close_database();
  db_path = "B:\\IMP";
  split_database_path();
  db_access_mode = AccessMode::read_write;
  max_addresses = static_cast<uint16_t>(count);
  key_table_size = static_cast<uint16_t>(count);
  create_database_files();
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
  db_open = true;
}

// Last names made of two to four syllables, 15,000 of them: about as many
// names and chains as a mailing list of 65,000 people has, for the
// duplicate check to walk.
inline std::string last_name(std::mt19937& random) {
  static const char* const syllables[] = {
      "an",  "der", "son", "mil",  "ler", "ko",  "wal",   "ski",  "mar", "tin", "ez",  "gar", "ci",  "a",
      "ro",  "bin", "lee", "chen", "wong", "ha", "ris",   "john", "ston", "will", "iams", "da", "vis", "thom",
      "as",  "ber", "g",   "o",    "ne",  "il",  "mc",    "don",  "ald", "fitz", "ger", "rod", "ri",  "guez",
      "nak", "mura", "sa", "to",   "pa",  "tel", "kim",   "ng",   "uy",  "en",  "bau", "er",  "schmidt", "wag",
      "ner", "lo",  "pez", "gon",  "za",  "lez"};
  std::string name;
  const int parts = 2 + static_cast<int>(random() % 3);
  for (int i = 0; i < parts; ++i) name += syllables[random() % (sizeof syllables / sizeof *syllables)];
  name.resize(std::min<size_t>(name.size(), 20));
  name[0] = static_cast<char>(name[0] - 32);
  return name;
}
