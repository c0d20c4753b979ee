// helpc: compiles the help text sources (docs/help_text.md describes them)
// into the help file qnb.hlp that qnb shows and qnbman prints.
//
//   helpc OUTPUT SOURCE...
//
// Every rule the two readers rely on is checked here, so that a mistake in
// the text stops the build with its file and line instead of showing up as a
// strange index page or a manual that starts a page in the wrong place.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help/format/help_file.h"
#include "platform/cp437.h"
#include "platform/little_endian.h"

namespace {

constexpr int k_text_width = 76;      // inside the Help Manager's box, and 79 printed
constexpr int k_index_last_row = 21;  // screen row 22; rows 23 and 24 hold the keys
constexpr int k_index_right = 78;     // the box's right edge is column 80
constexpr int k_screen_page = 20;

// Context entries that a screen uses; the rest are read but never shown.
bool context_in_use(int k) {
  // 57 and 58: Find Duplicate Addresses and One Address a Household.
  return (k >= 1 && k <= 48 && k != 10 && k != 46) || k == 57 || k == 58;
}

struct Topic {
  std::string title;  // code page 437
  std::vector<std::string> lines;
  int row = -1;  // -1: placed automatically
  int col = -1;
  std::string where;  // file:line of the @topic, for messages
};

struct Compiler {
  std::vector<Topic> topics;
  int contexts[k_help_contexts] = {};
  bool claimed[k_help_contexts] = {};
  int errors = 0;

  void error(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
    ++errors;
  }
};

// UTF-8 source text to code page 437; false on a character it cannot hold.
bool to_cp437(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t u = 0;
    int extra = 0;
    if (c < 0x80) {
      u = c;
    } else if ((c & 0xE0) == 0xC0) {
      u = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      u = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      u = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(extra) >= in.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      u = (u << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // Control characters would draw as symbols on the screen and upset a printer.
    if (u < 32 || u == 127) return false;
    const int b = u < 128 ? static_cast<int>(u) : unicode_to_cp437(u);
    if (b < 0) return false;
    out->push_back(static_cast<char>(b));
  }
  return true;
}

// "II. Address Manager": a roman numeral of I, V and X, a full stop, a blank.
bool chapter_title(const std::string& title) {
  size_t n = 0;
  while (n < title.size() && (title[n] == 'I' || title[n] == 'V' || title[n] == 'X')) ++n;
  if (n == 0 || n + 1 >= title.size() || title[n] != '.' || title[n + 1] != ' ') return false;
  static const char* const numerals[] = {"I",   "II",   "III", "IV",  "V",    "VI",    "VII",
                                         "VIII", "IX",  "X",   "XI",  "XII",  "XIII",  "XIV",
                                         "XV",  "XVI", "XVII", "XVIII", "XIX", "XX"};
  for (const char* r : numerals)
    if (title.compare(0, n, r) == 0 && std::string(r).size() == n) return true;
  return false;
}

bool parse_number(const std::string& word, int* value) {
  if (word.empty() || word.size() > 5) return false;
  int v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void read_source(Compiler& cc, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    cc.error(path, "cannot read");
    return;
  }
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    if (raw.rfind("#", 0) == 0) continue;
    if (raw.rfind("@", 0) == 0) {
      const size_t gap = raw.find(' ');
      const std::string name = raw.substr(0, gap);
      const std::string rest = gap == std::string::npos ? "" : raw.substr(raw.find_first_not_of(' ', gap));
      if (name == "@topic") {
        Topic t;
        t.where = where;
        if (!to_cp437(rest, &t.title)) cc.error(where, "the title holds a character code page 437 lacks");
        cc.topics.push_back(t);
        continue;
      }
      if (cc.topics.empty()) {
        cc.error(where, name + " before the first @topic");
        continue;
      }
      Topic& t = cc.topics.back();
      if (name == "@page") {
        t.lines.push_back("/");
      } else if (name == "@screens") {
        for (const std::string& w : words_of(rest)) {
          int k = 0;
          if (!parse_number(w, &k) || !context_in_use(k)) {
            cc.error(where, "no screen uses context " + w);
          } else if (cc.claimed[k]) {
            cc.error(where, "context " + w + " already has a topic");
          } else {
            cc.claimed[k] = true;
            cc.contexts[k] = static_cast<int>(cc.topics.size()) - 1;
          }
        }
      } else if (name == "@index") {
        const std::vector<std::string> w = words_of(rest);
        if (w.size() != 2 || !parse_number(w[0], &t.row) || !parse_number(w[1], &t.col))
          cc.error(where, "@index wants a row and a column, counted from 0");
      } else {
        cc.error(where, "unknown directive " + name);
      }
      continue;
    }
    if (cc.topics.empty()) {
      if (!raw.empty()) cc.error(where, "text before the first @topic");
      continue;
    }
    // A backslash in front lets a line begin with "#" or "@".
    if (raw.rfind("\\", 0) == 0) raw.erase(0, 1);
    std::string line;
    if (!to_cp437(raw, &line)) {
      cc.error(where, "a character that code page 437 lacks, or a control character");
    } else if (line.size() > k_text_width) {
      cc.error(where, "longer than " + std::to_string(k_text_width) + " characters");
    } else if (line.rfind("/", 0) == 0) {
      cc.error(where, "a line that begins with \"/\" would be a page mark; write @page for one");
    }
    cc.topics.back().lines.push_back(line);
  }
}

void trim_blank_lines(Topic& t) {
  while (!t.lines.empty() && t.lines.back().empty()) t.lines.pop_back();
  size_t lead = 0;
  while (lead < t.lines.size() && t.lines[lead].empty()) ++lead;
  t.lines.erase(t.lines.begin(), t.lines.begin() + static_cast<long>(lead));
}

// The Help Manager counts a topic's lines, page marks included, and decides
// from that count whether PgUp shows the topic again from its start or goes
// to the previous topic. The help text promises: the first screen page goes
// back, every later one starts again. Page marks must keep that true.
void check_screen_pages(Compiler& cc, const Topic& t) {
  const int count = static_cast<int>(t.lines.size());
  int shown = 0;
  for (int page = 0;; ++page) {
    const int start = shown;
    for (int row = 0; row < k_screen_page && shown < count; ++row)
      if (t.lines[static_cast<size_t>(shown++)] == "/") break;
    const bool last = shown >= count;
    if (page > 0 && shown == start + 1 && t.lines[static_cast<size_t>(start)] == "/")
      cc.error(t.where, "an @page right after a full screen page shows an empty page");
    const bool restarts = last ? shown > 20 : shown - 40 >= 0;
    if (page > 0 && !restarts)
      cc.error(t.where, "screen page " + std::to_string(page + 1) +
                            ": PgUp would leave the topic; move the @page marks");
    if (last) return;
  }
}

void check_topic(Compiler& cc, size_t i, const Topic& t) {
  if (t.title.empty()) cc.error(t.where, "a topic needs a title");
  if (t.title.size() > k_help_title_max) cc.error(t.where, "the title is longer than 40 characters");
  const bool numeral_start = !t.title.empty() && (t.title[0] == 'I' || t.title[0] == 'V' || t.title[0] == 'X');
  // The manual starts a new page at every title that begins with I, V or X.
  if (i == 0 && numeral_start) cc.error(t.where, "the first topic's title may not begin with I, V or X");
  if (i > 0 && numeral_start && !chapter_title(t.title))
    cc.error(t.where, "only chapter titles (\"IV. ...\") may begin with I, V or X");
  if (t.lines.size() > 65535) cc.error(t.where, "too many lines");
  check_screen_pages(cc, t);
}

// Chapters open an index page with their title on row 1 and their topics
// below it, one a row; a full page goes on with a fresh one.
void place_topics(Compiler& cc) {
  int row = 0;
  for (size_t i = 0; i < cc.topics.size(); ++i) {
    Topic& t = cc.topics[i];
    const bool heading = i == 0 || chapter_title(t.title);
    if (t.row < 0) {
      if (heading) {
        t.row = 1;
      } else {
        const bool under_heading = i == 1 || chapter_title(cc.topics[i - 1].title);
        t.row = row + (under_heading ? 2 : 1);
        if (t.row > k_index_last_row) t.row = 1;
      }
      t.col = heading ? 2 : 5;
    } else if (i > 0 && t.row <= row && t.row > 1) {
      cc.error(t.where, "a topic that starts an index page must be on row 0 or 1");
    }
    if (t.row > k_index_last_row) cc.error(t.where, "index row beyond " + std::to_string(k_index_last_row));
    if (t.col + static_cast<int>(t.title.size()) > k_index_right)
      cc.error(t.where, "the title runs past the index box");
    row = t.row;
  }
}

std::string help_file_bytes(const Compiler& cc) {
  std::string out;
  out.push_back(static_cast<char>(k_help_mark));
  append16(out, static_cast<uint16_t>(cc.topics.size()));
  for (int k = 0; k < k_help_contexts; ++k) append16(out, static_cast<uint16_t>(cc.contexts[k]));
  size_t text_at = k_help_header_bytes + k_help_entry_bytes * cc.topics.size();
  std::string texts;
  for (const Topic& t : cc.topics) {
    std::string title = t.title;
    title.resize(k_help_title_max + 1, '\0');
    out += title;
    append32(out, static_cast<uint32_t>(text_at + texts.size()));
    append16(out, static_cast<uint16_t>(t.lines.size()));
    out.push_back(static_cast<char>(t.row));
    out.push_back(static_cast<char>(t.col));
    out.push_back(static_cast<char>(t.title.size()));
    for (const std::string& line : t.lines) {
      texts += line;
      texts.push_back('\0');
    }
  }
  return out + texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: helpc OUTPUT SOURCE...\n", stderr);
    return 2;
  }
  Compiler cc;
  for (int i = 2; i < argc; ++i) read_source(cc, argv[i]);
  if (cc.topics.empty()) cc.error(argv[2], "no topics");
  for (size_t i = 0; i < cc.topics.size(); ++i) {
    trim_blank_lines(cc.topics[i]);
    check_topic(cc, i, cc.topics[i]);
  }
  place_topics(cc);
  for (int k = 0; k < k_help_contexts; ++k)
    if (context_in_use(k) && !cc.claimed[k]) cc.error(argv[2], "no topic for context " + std::to_string(k));
  if (cc.errors > 0) return 1;
  const std::string bytes = help_file_bytes(cc);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
