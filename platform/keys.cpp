#include "platform/keys.h"

#include <optional>
#include <utility>

#include "platform/cp437.h"

int KeyByteSource::next(int timeout_ms) {
  if (!back_.empty()) {
    const uint8_t b = back_.back();
    back_.pop_back();
    return b;
  }
  return reader_(timeout_ms);
}

int KeyByteSource::peek(int timeout_ms) {
  const int b = next(timeout_ms);
  if (b >= 0) put_back(static_cast<uint8_t>(b));
  return b;
}

namespace {

constexpr KeyCode k_esc = 27;
constexpr KeyCode k_shift_tab = -15;

constexpr KeyCode f_key(int n) { return -58 - n; }
constexpr KeyCode shift_f(int n) { return -83 - n; }

// xterm's modifier parameter is 1 plus these bits.
constexpr unsigned k_shift = 1, k_alt = 2, k_ctrl = 4, k_meta = 8;

// A typed character of code page 437 code c arrives as c - 256, the code of
// the PC's extended key with scan code 256 - c, and the field editor types
// such codes. So the modified keys that the program does not use (Alt with
// a letter, Shift-F1 ... Shift-F8, Ctrl and Alt with a function key, Ctrl
// with a grey key other than Home) are dropped here: Alt-A would otherwise
// type Γ, Shift-F1 ¼, Ctrl-Left ì and Ctrl-F1 ó.
struct NavKey {
  KeyCode plain;
  KeyCode with_ctrl;
};
constexpr NavKey k_home{-71, -119}, k_up{-72, k_no_key}, k_pgup{-73, k_no_key},
    k_left{-75, k_no_key}, k_right{-77, k_no_key}, k_end{-79, k_no_key}, k_down{-80, k_no_key},
    k_pgdn{-81, k_no_key}, k_ins{-82, k_no_key}, k_del{-83, k_no_key};

// Shift leaves a grey key's code alone on a PC.
KeyCode nav_key(NavKey k, unsigned mods) {
  if (mods & (k_alt | k_meta)) return k_no_key;
  if (mods & k_ctrl) return k.with_ctrl;
  return k.plain;
}

// F11 and F12 are dropped: the PC's keyboard service had no code for them
// (0x85 and up would not survive the one-byte form keys are stored in).
KeyCode function_key(int n, unsigned mods) {
  if (n < 1 || n > 10 || (mods & (k_meta | k_alt | k_ctrl))) return k_no_key;
  if (mods & k_shift) return n >= 9 ? shift_f(n) : k_no_key;
  return f_key(n);
}

// ESC and a key at once is Alt and that key. Alt-1 ... Alt-9 and Alt-0 are
// F1 ... F10, for desktop terminals that keep F1 and F10 for themselves.
KeyCode alt_key(int c) {
  if (c >= '1' && c <= '9') return f_key(c - '0');
  if (c == '0') return f_key(10);
  return k_no_key;
}

// Parameters of a CSI or SS3 sequence: "1;5" gives {1, 5}. False for private
// forms ("<0;3;4", "?1") and anything malformed.
bool parse_params(const std::string& text, std::vector<int>* out) {
  out->clear();
  if (text.empty()) return true;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 9999) return false;
    } else if (c == ';') {
      out->push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return false;
    }
  }
  out->push_back(value < 0 ? 1 : value);
  return true;
}

// The modifier bits of xterm's parameter (1 = none), or false when out of range.
bool modifier_bits(int param, unsigned* mods) {
  if (param < 1 || param > 16) return false;
  *mods = static_cast<unsigned>(param - 1);
  return true;
}

// ESC [ n ~ and rxvt's ESC [ n ^ (Ctrl), ESC [ n $ (Shift), ESC [ n @ (both).
std::optional<KeyCode> tilde_key(int n, unsigned mods) {
  switch (n) {
    case 1: case 7: return nav_key(k_home, mods);
    case 2: return nav_key(k_ins, mods);
    case 3: return nav_key(k_del, mods);
    case 4: case 8: return nav_key(k_end, mods);
    case 5: return nav_key(k_pgup, mods);
    case 6: return nav_key(k_pgdn, mods);
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11, mods);
    case 23: case 24: return k_no_key;  // F11, F12 (Shift-F1, Shift-F2 on the Linux console)
    // The Linux console and rxvt send Shift-F3 ... Shift-F10 as F13 ... F20.
    case 25: case 26: return function_key(n - 22, mods | k_shift);
    case 28: case 29: return function_key(n - 23, mods | k_shift);
    case 31: case 32: case 33: case 34: return function_key(n - 24, mods | k_shift);
    default: return std::nullopt;
  }
}

// A final letter shared by the CSI and SS3 forms (arrows, Home, End, F1-F4).
std::optional<KeyCode> letter_key(int final_byte, unsigned mods) {
  switch (final_byte) {
    case 'A': return nav_key(k_up, mods);
    case 'B': return nav_key(k_down, mods);
    case 'C': return nav_key(k_right, mods);
    case 'D': return nav_key(k_left, mods);
    case 'H': return nav_key(k_home, mods);
    case 'F': return nav_key(k_end, mods);
    case 'P': case 'Q': case 'R': case 'S': return function_key(final_byte - 'P' + 1, mods);
    // rxvt: Shift-arrows as ESC [ a..d, Ctrl-arrows as ESC O a..d.
    case 'a': case 'b': case 'c': case 'd':
      return letter_key(final_byte - 'a' + 'A', mods);
    case 'E': case 'G': return k_no_key;  // the keypad's middle key
    default: return std::nullopt;
  }
}

// The modifiers of a letter form: ESC [ 1;5 H, the older ESC [ 5 H and ESC O 5 H.
bool letter_mods(const std::vector<int>& params, unsigned* mods) {
  *mods = 0;
  if (params.empty()) return true;
  if (params.size() > 2) return false;
  return modifier_bits(params.back(), mods);
}

// A typed character c arrives as c - 256, the same code as the extended key
// with scan code 256 - c: typing ë would act as Ctrl-Home and blank a whole
// form, ñ as Shift-F9. Characters that would read as one of the keys the
// program acts on are dropped instead; é (-126) and the others still arrive.
bool is_program_key(KeyCode code) {
  switch (code) {
    case k_shift_tab: case -71: case -72: case -73: case -75: case -77: case -79: case -80:
    case -81: case -82: case -83: case -92: case -93: case -119:
      return true;
    default:
      return code <= f_key(1) && code >= f_key(10);
  }
}

class Decoding {
public:
  Decoding(const KeyDecoder& decoder, KeyByteSource& in) : decoder_(decoder), in_(in) {}

  KeyCode run() {
    const int b = in_.next(-1);
    if (b < 0) return k_no_key;
    if (b == 0x1B) return escape();
    if (b >= 0x80) return utf8(b);
    return plain(b);
  }

private:
  static KeyCode plain(int b) {
    switch (b) {
      case 0: return -3;  // Ctrl-@, as the PC gave it
      case 10: case 13: return 13;
      case 127: return 8;
      default: return b;
    }
  }

  // Pre: ESC has just been read.
  KeyCode escape() {
    const int b = in_.next(decoder_.escape_ms);
    if (b < 0) return k_esc;
    if (b == 0x1B) {
      // Two ESC presses in quick succession are two keys, not Alt-ESC.
      in_.put_back(0x1B);
      return k_esc;
    }
    seen_ = "\x1B";
    seen_ += static_cast<char>(b);
    std::optional<KeyCode> key;
    if (b == '[') {
      key = csi();
    } else if (b == 'O') {
      key = ss3();
    } else if (b == '\t') {
      return k_shift_tab;  // the Linux console's Shift-Tab
    } else if (b >= 0x80) {
      utf8(b);  // Alt with a non-ASCII character: consumed, no key
      return k_no_key;
    } else {
      return alt_key(b);
    }
    if (key) return *key;
    if (incomplete_) return k_no_key;
    for (const KeySequence& s : decoder_.terminfo_keys) {
      if (s.bytes == seen_) return s.code;
    }
    return k_no_key;
  }

  // The next byte of a sequence that has begun; -1 marks it incomplete.
  int follow() {
    const int b = in_.next(decoder_.sequence_ms);
    if (b < 0) {
      incomplete_ = true;
    } else {
      seen_ += static_cast<char>(b);
    }
    return b;
  }

  // Pre: ESC [ has just been read. nullopt: not a form known here.
  std::optional<KeyCode> csi() {
    int b = follow();
    if (b < 0) return k_no_key;
    if (b == '[') {
      // The Linux console's F1-F5.
      b = follow();
      if (b >= 'A' && b <= 'E') return function_key(b - 'A' + 1, 0);
      return b < 0 ? std::optional<KeyCode>(k_no_key) : std::nullopt;
    }
    if (b == 'M') {
      // An X10 mouse report: three bytes of button and position follow.
      for (int i = 0; i < 3; ++i) {
        if (follow() < 0) break;
      }
      return k_no_key;
    }
    std::string params;
    // Parameter bytes, then intermediates, then the final byte. Bounded, so
    // a stream of digits cannot keep the reader here. rxvt ends its Shift
    // forms with '$', an intermediate byte elsewhere.
    while (b >= 0x20 && b <= 0x3F && b != '$') {
      if (params.size() >= 32) return k_no_key;
      params += static_cast<char>(b);
      b = follow();
    }
    if (b < 0) return k_no_key;
    if ((b < 0x40 || b > 0x7E) && b != '$') {
      // Not part of a sequence: the next key starts here.
      seen_.pop_back();
      in_.put_back(static_cast<uint8_t>(b));
      return k_no_key;
    }
    std::vector<int> p;
    if (!parse_params(params, &p)) return std::nullopt;
    unsigned mods = 0;
    switch (b) {
      case '~': case '^': case '$': case '@': {
        if (p.empty() || p.size() > 2) return std::nullopt;
        if (p.size() == 2 && !modifier_bits(p[1], &mods)) return std::nullopt;
        if (b == '^') mods |= k_ctrl;
        if (b == '$') mods |= k_shift;
        if (b == '@') mods |= k_ctrl | k_shift;
        return tilde_key(p[0], mods);
      }
      case 'Z':
        return k_shift_tab;
      default:
        if (!letter_mods(p, &mods)) return std::nullopt;
        return letter_key(b, mods);
    }
  }

  // Pre: ESC O has just been read.
  std::optional<KeyCode> ss3() {
    int b = in_.next(decoder_.sequence_ms);
    if (b < 0) return k_no_key;  // Alt-O
    seen_ += static_cast<char>(b);
    std::string params;
    while ((b >= '0' && b <= '9') || b == ';') {
      if (params.size() >= 8) return k_no_key;
      params += static_cast<char>(b);
      b = follow();
    }
    if (b < 0) return k_no_key;
    std::vector<int> p;
    unsigned mods = 0;
    if (!parse_params(params, &p) || !letter_mods(p, &mods)) return std::nullopt;
    // The keypad in application mode, which a terminal uses with Num Lock
    // off: the digits are the PC's keypad navigation, as terminfo has it
    // (ka1 ESC O w is Home); the operators stay characters.
    switch (b) {
      case 'M': return 13;
      case 'j': return '*';
      case 'k': return '+';
      case 'l': return ',';
      case 'm': return '-';
      case 'o': return '/';
      case 'X': return '=';
      case 'n': return nav_key(k_del, mods);
      case 'p': return nav_key(k_ins, mods);
      case 'q': return nav_key(k_end, mods);
      case 'r': return nav_key(k_down, mods);
      case 's': return nav_key(k_pgdn, mods);
      case 't': return nav_key(k_left, mods);
      case 'u': return k_no_key;
      case 'v': return nav_key(k_right, mods);
      case 'w': return nav_key(k_home, mods);
      case 'x': return nav_key(k_up, mods);
      case 'y': return nav_key(k_pgup, mods);
      default: break;
    }
    if (b >= 'a' && b <= 'd') mods |= k_ctrl;
    return letter_key(b, mods);
  }

  // Pre: lead, a byte of 0x80 or more, has just been read.
  KeyCode utf8(int lead) {
    int extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = static_cast<char32_t>(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = static_cast<char32_t>(lead & 0x0F);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = static_cast<char32_t>(lead & 0x07);
    } else {
      return k_no_key;
    }
    for (int i = 0; i < extra; ++i) {
      const int b = in_.next(decoder_.sequence_ms);
      if (b < 0) return k_no_key;
      if ((b & 0xC0) != 0x80) {
        in_.put_back(static_cast<uint8_t>(b));
        return k_no_key;
      }
      cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return k_no_key;
    // Characters whose CP437 code is a control code or ASCII (the smileys,
    // arrows ...) would read as Ctrl keys, so only 128-255 count.
    return typed_character_key(unicode_to_cp437(cp));
  }

  const KeyDecoder& decoder_;
  KeyByteSource& in_;
  std::string seen_;  // the escape sequence so far, for the terminfo table
  bool incomplete_ = false;
};

const std::vector<std::pair<std::string_view, KeyCode>>& capability_table() {
  static const auto table = [] {
    std::vector<std::pair<std::string_view, KeyCode>> t = {
        {"khome", -71}, {"kcuu1", -72}, {"kpp", -73},  {"kcub1", -75},  {"kcuf1", -77},
        {"kend", -79},  {"kcud1", -80}, {"knp", -81},  {"kich1", -82},  {"kdch1", -83},
        {"kcbt", -15},  {"kbs", 8},     {"kent", 13},  {"ka1", -71},    {"ka3", -73},
        {"kc1", -79},   {"kc3", -81},   {"kHOM", -71}, {"kEND", -79},   {"kLFT", -75},
        {"kRIT", -77},  {"kPRV", -73},  {"kNXT", -81}, {"kIC", -82},    {"kDC", -83},
        {"kri", -72},   {"kind", -80},  {"kHOM5", -119}, {"kEND5", k_no_key}, {"kLFT5", k_no_key},
        {"kRIT5", k_no_key}, {"kNXT5", k_no_key},
    };
    static const char* const f_names[] = {
        "kf1",  "kf2",  "kf3",  "kf4",  "kf5",  "kf6",  "kf7",  "kf8",  "kf9",  "kf10",
        "kf13", "kf14", "kf15", "kf16", "kf17", "kf18", "kf19", "kf20", "kf21", "kf22",
        "kf25", "kf26", "kf27", "kf28", "kf29", "kf30", "kf31", "kf32", "kf33", "kf34",
        "kf49", "kf50", "kf51", "kf52", "kf53", "kf54", "kf55", "kf56", "kf57", "kf58",
    };
    // xterm numbers F1-F12 plain, then 12 more each for Shift, Ctrl, Ctrl-Shift
    // and Alt. Of the modified ones the program uses Shift-F9 and Shift-F10;
    // the others are known so as to be dropped.
    for (int group = 0; group < 4; ++group) {
      for (int n = 1; n <= 10; ++n) {
        KeyCode code = k_no_key;
        if (group == 0) code = f_key(n);
        if (group == 1 && n >= 9) code = shift_f(n);
        t.emplace_back(f_names[group * 10 + n - 1], code);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

KeyCode typed_character_key(int c) {
  if (c < 128 || c > 255 || is_program_key(c - 256)) return k_no_key;
  return c - 256;
}

KeyCode decode_key(const KeyDecoder& decoder, KeyByteSource& in) {
  return Decoding(decoder, in).run();
}

bool key_for_capability(std::string_view name, KeyCode* code) {
  for (const auto& [cap, key] : capability_table()) {
    if (cap == name) {
      *code = key;
      return true;
    }
  }
  return false;
}

const std::vector<std::string_view>& key_capability_names() {
  static const auto names = [] {
    std::vector<std::string_view> n;
    for (const auto& entry : capability_table()) n.push_back(entry.first);
    return n;
  }();
  return names;
}
