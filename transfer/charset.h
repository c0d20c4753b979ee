// Code page 437, the text of our files, against the UTF-8 of today's
// programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a scan of an import file's text finds out before it is read.
struct TextScan {
  bool bom = false;         // starts with EF BB BF
  bool valid_utf8 = true;   // every byte above 127 is part of a valid sequence
  bool high_bytes = false;  // any byte above 127
  uint64_t terminators = 0;  // bytes equal to the record terminator
  // The decoder's state between the blocks fed to it.
  int pending = 0;  // continuation bytes still expected
  char32_t code = 0;
  int length = 0;  // of the sequence in progress
  int bom_matched = 0;  // bytes of the mark seen so far, -1 when it is not there
};

// Feed the file in blocks, then finish.
void scan_text(TextScan& scan, const uint8_t* data, size_t size, uint8_t terminator);
void finish_scan(TextScan& scan);
// Read as UTF-8: a byte-order mark, or high bytes that are all valid UTF-8.
bool reads_as_utf8(const TextScan& scan);

// The code page 437 byte for a character: its own, or the letter without its
// accent, or '?'.
uint8_t cp437_for(char32_t u);
// UTF-8 text as code page 437 bytes. A sequence cut off at the end is kept
// back in carry (when given) for the next piece.
std::string utf8_to_cp437(std::string_view text, std::string* carry = nullptr);
// Code page 437 bytes as UTF-8; bytes below 128 (delimiters and controls
// among them) stay as they are.
std::string cp437_to_utf8(std::string_view text);

// QNB_TRANSFER_CHARSET=utf-8 asks the writers for UTF-8.
bool export_as_utf8();

// True when every byte above 127 is part of a valid UTF-8 sequence.
bool is_valid_utf8(std::string_view text);
// Windows-1252 (and so ISO 8859-1) bytes as UTF-8; the five codes it leaves
// undefined become '?'.
std::string windows1252_to_utf8(std::string_view text);
