// Last names made of two to four syllables: drawn 15,000 times they give
// about as many names and chains as a mailing list of 65,000 people has,
// spread over the key table as real names are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

inline std::string last_name(std::mt19937& random, size_t longest) {
  static const char* const syllables[] = {
      "an",  "der", "son", "mil",  "ler", "ko",  "wal",   "ski",  "mar", "tin", "ez",  "gar", "ci",  "a",
      "ro",  "bin", "lee", "chen", "wong", "ha", "ris",   "john", "ston", "will", "iams", "da", "vis", "thom",
      "as",  "ber", "g",   "o",    "ne",  "il",  "mc",    "don",  "ald", "fitz", "ger", "rod", "ri",  "guez",
      "nak", "mura", "sa", "to",   "pa",  "tel", "kim",   "ng",   "uy",  "en",  "bau", "er",  "schmidt", "wag",
      "ner", "lo",  "pez", "gon",  "za",  "lez"};
  std::string name;
  const int parts = 2 + static_cast<int>(random() % 3);
  for (int i = 0; i < parts; ++i) name += syllables[random() % (sizeof syllables / sizeof *syllables)];
  name.resize(std::min(name.size(), longest));
  name[0] = static_cast<char>(name[0] - 32);
  return name;
}
