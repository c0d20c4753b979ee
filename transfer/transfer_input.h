// Bytes of an import file read front to back through one buffer, from a
// file handle or (in tests and fuzzing) from memory, optionally taken as
// UTF-8 and turned into code page 437 on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

struct TransferInput {
  // Fills up to n bytes; 0 at the physical end, -1 on a read error.
  std::function<long(uint8_t*, size_t)> read_raw;
  bool utf8 = false;
  std::vector<uint8_t> block;  // what has been read and not yet taken
  size_t pos = 0;
  bool at_end = false;
  bool read_failed = false;  // the end came from a read error, not the file's end
  std::string carry;  // the start of a UTF-8 sequence split by a block end
};

TransferInput input_from_handle(DosHandle h);
TransferInput input_from_bytes(std::string_view bytes);

// The next byte, or -1 at the end. The readers take most bytes one at a
// time, so the bytes at hand are taken here and only a refill is a call.
int input_get_refill(TransferInput& in);
int input_peek_refill(TransferInput& in);
inline int input_get(TransferInput& in) { return in.pos < in.block.size() ? in.block[in.pos++] : input_get_refill(in); }
inline int input_peek(TransferInput& in) { return in.pos < in.block.size() ? in.block[in.pos] : input_peek_refill(in); }
// Up to n bytes into out; the number taken.
size_t input_take(TransferInput& in, uint8_t* out, size_t n);
// Appends bytes to out up to and including stop, at most max of them;
// true when stop was among them.
bool input_take_through(TransferInput& in, uint8_t stop, size_t max, std::string& out);
// Passes over up to n bytes; the number passed.
size_t input_skip(TransferInput& in, size_t n);
