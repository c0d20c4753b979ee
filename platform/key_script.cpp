/*
 * Turns the text of a key file into the ordered list of events that the headless console plays
 * back. The parser walks the text once with a byte index and a line counter, and sorts each token
 * into quoted text, a snapshot, a printer setting or a named key. Quoted text becomes one event
 * per character, while a token in angle brackets becomes one event. The first bad token ends the
 * parse with a message whose quoted part has been made printable.
 */
#include "platform/key_script.h"

#include "platform/cp437.h"
#include "platform/keys.h"

#include <cctype>
#include <charconv>
#include <map>

// Fixed names are tried first, then the numbered forms. *code is written only on a match.
bool key_token_code(const std::string& name, KeyCode* code) {
  static const std::map<std::string, KeyCode> names = {
      {"ESC", 27},   {"RET", 13},   {"TAB", 9},     {"STAB", -15}, {"BS", 8},
      {"SPACE", 32}, {"UP", -72},   {"DOWN", -80},  {"LEFT", -75}, {"RIGHT", -77},
      {"HOME", -71}, {"END", -79},  {"PGUP", -73},  {"PGDN", -81}, {"INS", -82},
      {"DEL", -83},  {"CHOME", -119},
  };
  if (auto it = names.find(name); it != names.end()) {
    *code = it->second;
    return true;
  }
  // Succeeds only if the whole of digits is one number within lo to hi, so "F1x" and "F11" are
  // refused. A leading minus is accepted, which K: needs for extended keys.
  auto number = [&](std::string_view digits, int lo, int hi, int* out) {
    int v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
  };
  std::string_view n(name);
  int v = 0;
  // F1 gives -59 and F10 gives -68.
  if (n.size() >= 2 && n[0] == 'F' && number(n.substr(1), 1, 10, &v)) {
    *code = -58 - v;
    return true;
  }
  // SF1 gives -84 and SF10 gives -93.
  if (n.size() >= 3 && n.substr(0, 2) == "SF" && number(n.substr(2), 1, 10, &v)) {
    *code = -83 - v;
    return true;
  }
  if (n.size() == 3 && n.substr(0, 2) == "C-" && n[2] >= 'A' && n[2] <= 'Z') {
    *code = n[2] - 'A' + 1;
    return true;
  }
  if (n.size() > 2 && n.substr(0, 2) == "K:" && number(n.substr(2), -255, 255, &v)) {
    *code = v;
    return true;
  }
  return false;
}

// max counts bytes of text, not of the result, where an escaped byte takes four characters. The
// backslash is escaped too, so a literal "\x41" cannot be mistaken for an escaped byte.
std::string printable_text(const std::string& text, size_t max) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size() && i < max; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Control bytes and anything beyond ASCII could be taken by the terminal
    // as the start of an escape sequence.
    if (b >= 32 && b < 127 && b != '\\') {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

namespace {

// ev is filled in only after every check has passed, so the caller can go on to try the same event
// as a key.
bool printer_token(const std::string& name, ScriptEvent* ev) {
  // LPTn:HH
  if (name.size() != 7 || name.compare(0, 3, "LPT") != 0 || name[4] != ':') return false;
  if (name[3] < '1' || name[3] > '4') return false;
  // from_chars would take a sign: "-1" is no status byte.
  if (!std::isxdigit(static_cast<unsigned char>(name[5])) || !std::isxdigit(static_cast<unsigned char>(name[6])))
    return false;
  int v = 0;
  auto [end, ec] = std::from_chars(name.data() + 5, name.data() + 7, v, 16);
  if (ec != std::errc() || end != name.data() + 7) return false;
  ev->kind = ScriptEvent::printer_status;
  ev->port = name[3] - '0';
  ev->status = v;
  return true;
}

}  // namespace

// Events parsed before a failure stay in *events.
bool parse_key_script(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  auto fail = [&](const std::string& token) {
    *error = "unknown token " + printable_text(token) + " on line " + std::to_string(line);
    return false;
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    bool ahead = false;
    // The mark covers one bracketed token or every character of one string, and must touch it.
    if (c == '~') {
      ahead = true;
      ++i;
      if (i >= text.size()) return fail("~");
      c = text[i];
    }
    if (c == '"') {
      const int start_line = line;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash before any other character is typed as itself.
        if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) d = text[i++];
        if (d == '\n') ++line;
        ScriptEvent ev;
        ev.code = static_cast<unsigned char>(d);
        if (ev.code >= 0x80) {
          // A UTF-8 character types its code page 437 code, as a terminal would.
          char32_t u = 0;
          // i has already passed the lead byte, and decoding must start on it.
          --i;
          if (!decode_utf8(text, &i, &u)) return fail("\"(invalid UTF-8)");
          const int cp = unicode_to_cp437(u);
          if (cp < 0x80) return fail("\"(character not in code page 437)");
          // As on the terminal, a character that would read as a key is not typed.
          ev.code = typed_character_key(cp);
          // Skipped without an error: ë is 137, and 137 - 256 = -119 would read as Ctrl-Home.
          if (ev.code == k_no_key) continue;
        }
        ev.typed_ahead = ahead;
        events->push_back(ev);
      }
      if (!closed) {
        // Line breaks inside the string have moved line on, so the message goes back to where the
        // string opened.
        line = start_line;
        return fail("\"(unterminated string)");
      }
      continue;
    }
    // Any other token runs to the next white space or comment.
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '#') ++end;
    std::string token = text.substr(i, end - i);
    i = end;
    // Only a ~ followed by white space or a comment gets here with nothing collected.
    if (token.empty()) return fail("~");
    if (token.size() < 3 || token.front() != '<' || token.back() != '>') return fail(token);
    std::string name = token.substr(1, token.size() - 2);
    ScriptEvent ev;
    if (name == "SNAP") {
      if (ahead) return fail("~" + token);
      ev.kind = ScriptEvent::snap;
    } else if (printer_token(name, &ev)) {
      if (ahead) return fail("~" + token);
    } else if (key_token_code(name, &ev.code)) {
      ev.typed_ahead = ahead;
    } else {
      return fail(token);
    }
    events->push_back(ev);
  }
  return true;
}
