// The import file's bytes through one buffer.
#include "transfer/transfer_input.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "transfer/charset.h"

namespace {

constexpr size_t k_block = 64 * 1024;

// Refills the buffer once it has been taken; false at the end.
bool fill(TransferInput& in) {
  while (in.pos >= in.block.size()) {
    if (in.at_end) return false;
    std::vector<uint8_t> raw(k_block);
    const long got = in.read_raw(raw.data(), raw.size());
    in.pos = 0;
    if (got <= 0) {
      in.at_end = true;
      in.read_failed = got < 0;
      in.block.clear();
      // What a file ends in the middle of a sequence with is no letter.
      if (in.utf8 && !in.carry.empty()) {
        in.block.assign(in.carry.size(), '?');
        in.carry.clear();
        continue;
      }
      return false;
    }
    if (!in.utf8) {
      raw.resize(static_cast<size_t>(got));
      in.block = std::move(raw);
    } else {
      const std::string text =
          utf8_to_cp437(std::string_view(reinterpret_cast<const char*>(raw.data()), static_cast<size_t>(got)), &in.carry);
      in.block.assign(text.begin(), text.end());
    }
  }
  return true;
}

}  // namespace

TransferInput input_from_handle(DosHandle h) {
  TransferInput in;
  // No more than the file held when it was opened: a device such as
  // /dev/zero never ends.
  const long size = dos_file_size(h);
  auto left = std::make_shared<size_t>(size > 0 ? static_cast<size_t>(size) : 0);
  in.read_raw = [h, left](uint8_t* out, size_t n) {
    const long got = dos_read(h, out, std::min(n, *left));
    if (got > 0) *left -= static_cast<size_t>(got);
    return got;
  };
  return in;
}

TransferInput input_from_bytes(std::string_view bytes) {
  TransferInput in;
  auto offset = std::make_shared<size_t>(0);
  in.read_raw = [bytes, offset](uint8_t* out, size_t n) {
    const size_t take = std::min(n, bytes.size() - *offset);
    if (take > 0) std::memcpy(out, bytes.data() + *offset, take);
    *offset += take;
    return static_cast<long>(take);
  };
  return in;
}

int input_peek_refill(TransferInput& in) {
  if (!fill(in)) return -1;
  return in.block[in.pos];
}

int input_get_refill(TransferInput& in) {
  if (!fill(in)) return -1;
  return in.block[in.pos++];
}

size_t input_take(TransferInput& in, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n && fill(in)) {
    const size_t k = std::min(n - done, in.block.size() - in.pos);
    std::memcpy(out + done, in.block.data() + in.pos, k);
    in.pos += k;
    done += k;
  }
  return done;
}

bool input_take_through(TransferInput& in, uint8_t stop, size_t max, std::string& out) {
  size_t taken = 0;
  while (taken < max && fill(in)) {
    const uint8_t* start = in.block.data() + in.pos;
    const size_t room = std::min(max - taken, in.block.size() - in.pos);
    const void* hit = std::memchr(start, stop, room);
    const size_t k = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - start) + 1 : room;
    out.append(reinterpret_cast<const char*>(start), k);
    in.pos += k;
    taken += k;
    if (hit) return true;
  }
  return false;
}

size_t input_skip(TransferInput& in, size_t n) {
  size_t done = 0;
  while (done < n && fill(in)) {
    const size_t k = std::min(n - done, in.block.size() - in.pos);
    in.pos += k;
    done += k;
  }
  return done;
}
