// UTF-8 detection and the code page 437 letters of UTF-8 text.
#include "transfer/charset.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace {

// Bytes that start a sequence: how many follow, and the bits they carry.
int sequence_length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool valid_code(char32_t u, int length) {
  static constexpr char32_t k_least[5] = {0, 0, 0x80, 0x800, 0x10000};
  return u >= k_least[length] && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

}  // namespace

void scan_text(TextScan& scan, const uint8_t* data, size_t size, uint8_t terminator) {
  static constexpr uint8_t k_bom[3] = {0xEF, 0xBB, 0xBF};
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (scan.bom_matched >= 0 && scan.bom_matched < 3) {
      if (b != k_bom[scan.bom_matched]) scan.bom_matched = -1;
      else if (++scan.bom_matched == 3) scan.bom = true;
    }
    if (b == terminator) ++scan.terminators;
    if (b < 0x80) {
      if (scan.pending) scan.valid_utf8 = false;
      scan.pending = 0;
      continue;
    }
    scan.high_bytes = true;
    if (scan.pending && b >= 0x80 && b <= 0xBF) {
      scan.code = (scan.code << 6) | (b & 0x3F);
      if (--scan.pending == 0 && !valid_code(scan.code, scan.length)) scan.valid_utf8 = false;
      continue;
    }
    if (scan.pending) scan.valid_utf8 = false;
    scan.length = sequence_length(b);
    if (scan.length == 0) {
      scan.valid_utf8 = false;
      scan.pending = 0;
      continue;
    }
    scan.pending = scan.length - 1;
    scan.code = b & (0x7F >> scan.length);
  }
}

void finish_scan(TextScan& scan) {
  if (scan.pending) scan.valid_utf8 = false;
  scan.pending = 0;
}

bool reads_as_utf8(const TextScan& scan) { return scan.bom || (scan.high_bytes && scan.valid_utf8); }

uint8_t cp437_for(char32_t u) {
  const uint8_t c = cp437_letter(u);
  return c != 0 ? c : '?';
}

std::string utf8_to_cp437(std::string_view text, std::string* carry) {
  std::string in;
  if (carry && !carry->empty()) {
    in = *carry;
    in.append(text);
    carry->clear();
    text = in;
  }
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const int length = sequence_length(b);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (i + length > text.size()) {
      // The rest may be the start of a sequence the next piece completes.
      bool could_continue = true;
      for (size_t k = i + 1; k < text.size(); ++k)
        if ((static_cast<uint8_t>(text[k]) & 0xC0) != 0x80) could_continue = false;
      if (carry && could_continue) {
        carry->assign(text.substr(i));
        return out;
      }
    }
    char32_t u = b & (0x7F >> length);
    int k = 1;
    for (; k < length && i + k < text.size(); ++k) {
      const uint8_t c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80) break;
      u = (u << 6) | (c & 0x3F);
    }
    if (k < length || !valid_code(u, length)) {
      out += '?';
      i += k;
      continue;
    }
    // The byte-order mark (or a zero-width no-break space) is no letter.
    if (u != 0xFEFF) {
      const uint8_t c = cp437_letter(u);  // a combining accent adds nothing
      if (c != 0) out += static_cast<char>(c);
    }
    i += length;
  }
  return out;
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b < 0x80) out += ch;
    else append_utf8(out, cp437_to_unicode(b));
  }
  return out;
}

bool export_as_utf8() {
  const char* v = std::getenv("QNB_TRANSFER_CHARSET");
  if (!v) return false;
  std::string name;
  for (const char* p = v; *p; ++p) name += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + 32) : *p;
  return name == "utf-8" || name == "utf8";
}

bool is_valid_utf8(std::string_view text) {
  TextScan scan;
  scan_text(scan, reinterpret_cast<const uint8_t*>(text.data()), text.size(), '\n');
  finish_scan(scan);
  return scan.valid_utf8;
}

std::string windows1252_to_utf8(std::string_view text) {
  // 0x80-0x9F; 0 marks the codes Windows-1252 leaves undefined.
  static constexpr char16_t k_high[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b < 0x80) out += ch;
    else if (b >= 0xA0) append_utf8(out, b);
    else if (k_high[b - 0x80] != 0) append_utf8(out, k_high[b - 0x80]);
    else out += '?';
  }
  return out;
}
