#include "lists/list_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "db/db_state.h"
#include "lists/list_state.h"
#include "platform/little_endian.h"
#include "platform/replace_file.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

OpenList& L = open_list_file;

// Writes to the new file of a list written whole are gathered and go out in
// large transfers: the file is written front to back, but for its count and
// header, which fall inside what is gathered or go out on their own.
class GatheredWrites {
 public:
  explicit GatheredWrites(DosHandle h = k_no_handle) : handle_(h) {}
  bool write(uint32_t offset, const void* data, size_t length) {
    if (!bytes_.empty() && (offset < start_ || offset > start_ + bytes_.size()) && !flush()) return false;
    if (bytes_.empty()) start_ = offset;
    const size_t at = offset - start_;
    if (at + length > bytes_.size()) bytes_.resize(at + length);
    std::memcpy(bytes_.data() + at, data, length);
    return bytes_.size() < k_gather_bytes || flush();
  }
  // False when a write failed, now or before.
  bool flush() {
    if (!bytes_.empty() && dos_write_at(handle_, bytes_.data(), bytes_.size(), start_) != static_cast<long>(bytes_.size()))
      failed_ = true;
    bytes_.clear();
    return !failed_;
  }

 private:
  static constexpr size_t k_gather_bytes = 64 * 1024;
  DosHandle handle_;
  uint32_t start_ = 0;
  std::vector<uint8_t> bytes_;
  bool failed_ = false;
};

// The new file of a list being written whole, or none.
struct Rewrite {
  ReplaceFile file;
  GatheredWrites writes;
};
std::unique_ptr<Rewrite> rewrite;

long read_at(DosHandle h, uint32_t offset, void* buffer, size_t length) {
  if (h == k_no_handle) return -1;
  return dos_read_at(h, buffer, length, offset);
}

bool write_at(DosHandle h, uint32_t offset, const void* buffer, size_t length) {
  if (h == k_no_handle) return false;
  if (h == L.handle) L.ahead_blocks = 0;
  return dos_write_at(h, buffer, length, offset) == static_cast<long>(length);
}

// A write of the open list: to its new file while it is written whole.
bool write_list_at(uint32_t offset, const void* buffer, size_t length) {
  if (rewrite) return rewrite->writes.write(offset, buffer, length);
  return write_at(L.handle, offset, buffer, length);
}

uint16_t block_of(uint16_t position) { return static_cast<uint16_t>((position - 1) / k_block_entries); }

// Makes the position's block the held one, writing a changed one first.
// Changes are written as they are made (write_held_block), so a block still
// changed here is one whose write failed and was reported.
void hold_block(uint16_t block) {
  if (L.held_block == block) return;
  if (L.held_block != k_no_block && L.block_changed) (void)write_list_block(static_cast<uint16_t>(L.held_block));
  (void)read_list_block(block);
}

}  // namespace

bool read_entry_block(DosHandle handle, uint16_t block, EntryBlock& entries) {
  uint8_t bytes[k_block_bytes];
  const long got = read_at(handle, block_offset(block), bytes, sizeof bytes);
  // A short read must not leave another block's entries behind.
  decode_entry_block(bytes, got < 0 ? 0 : static_cast<size_t>(got), entries);
  return got == static_cast<long>(sizeof bytes);
}

// Blocks read at once: the block asked for and those after it, for the
// walks through a list that read it block by block.
constexpr size_t k_ahead_blocks = 128;

bool read_list_block(uint16_t block) {
  L.held_block = block;
  L.block_changed = false;
  auto ahead_holds = [](uint16_t b) { return b >= L.ahead_first && b - L.ahead_first < L.ahead_blocks; };
  if (!ahead_holds(block) && L.handle != k_no_handle) {
    L.ahead.resize(k_ahead_blocks * k_block_bytes);
    const long got = read_at(L.handle, block_offset(block), L.ahead.data(), L.ahead.size());
    L.ahead_first = block;
    L.ahead_blocks = got > 0 ? static_cast<uint16_t>(static_cast<size_t>(got) / k_block_bytes) : 0;
  }
  if (ahead_holds(block)) {
    decode_entry_block(L.ahead.data() + static_cast<size_t>(block - L.ahead_first) * k_block_bytes, k_block_bytes, L.block);
    return true;
  }
  // The file ends inside the block, or cannot be read.
  return read_entry_block(L.handle, block, L.block);
}

bool write_list_block(uint16_t block) {
  uint8_t bytes[k_block_bytes];
  encode_entry_block(L.block, bytes);
  return write_list_at(block_offset(block), bytes, sizeof bytes);
}

uint16_t read_list_count() {
  uint8_t bytes[2];
  L.count = 0;
  if (read_at(L.handle, k_list_count_offset, bytes, 2) == 2) L.count = get16(bytes);
  return L.count;
}

bool write_list_count(uint16_t count) {
  L.count = count;
  uint8_t bytes[2];
  put16(bytes, count);
  return write_list_at(k_list_count_offset, bytes, 2);
}

bool read_list_header() {
  ListHeaderBlock b{};
  if (read_at(L.handle, 0, b.data(), b.size()) != static_cast<long>(b.size())) return false;
  L.header = decode_list_header(b);
  return true;
}

bool write_list_header() {
  const ListHeaderBlock b = encode_list_header(L.header);
  return write_list_at(0, b.data(), b.size());
}

bool read_list_criterion(int k) {
  CriterionBlock b{};
  if (k < 1 || k > k_criteria_records ||
      read_at(L.handle, criterion_offset(k), b.data(), b.size()) != static_cast<long>(b.size())) {
    L.criterion = blank_criterion();
    return false;
  }
  L.criterion = decode_criterion(b);
  return true;
}

bool write_list_criterion(int k) {
  if (k < 1 || k > k_criteria_records) return false;
  const CriterionBlock b = encode_criterion(L.criterion);
  return write_list_at(criterion_offset(k), b.data(), b.size());
}

uint16_t list_count() { return L.count; }

std::array<char, 4> list_sort_keys() { return L.header.sort_codes; }

bool is_list_address(uint16_t entry) { return entry != 0 && entry < control_record.next_address_number; }

uint16_t list_address_at(uint16_t& position, int step) {
  while (position >= 1 && position <= L.count) {
    hold_block(block_of(position));
    const uint16_t entry = L.block[(position - 1) % k_block_entries];
    if (is_list_address(entry)) return entry;
    position = static_cast<uint16_t>(position + step);
  }
  return 0;
}

bool write_held_block() {
  if (L.held_block == k_no_block || !L.block_changed) return true;
  if (!write_list_block(static_cast<uint16_t>(L.held_block))) return false;
  L.block_changed = false;
  return true;
}

const char* list_write_refusal() {
  if (db_in_use_elsewhere) return "Database has read only access";
  if (L.read_only) return k_list_read_only;
  return nullptr;
}

void set_list_entry(uint16_t position, uint16_t address) {
  if (position < 1) return;
  hold_block(block_of(position));
  L.block[(position - 1) % k_block_entries] = address;
  L.block_changed = true;
}

bool append_list_entry(uint16_t index, uint16_t address) {
  const int slot = index % k_block_entries;
  if (slot == 0) L.block.fill(0);  // the tail of a last block reads as holes
  L.held_block = index / k_block_entries;
  L.block[static_cast<size_t>(slot)] = address;
  L.block_changed = true;
  if (slot != k_block_entries - 1) return true;
  L.block_changed = false;
  return write_list_block(static_cast<uint16_t>(index / k_block_entries));
}

bool finish_list_entries(uint16_t count) {
  bool ok = true;
  if (count % k_block_entries != 0) ok = write_list_block(static_cast<uint16_t>(count / k_block_entries));
  L.block_changed = false;
  L.held_block = k_no_block;
  return write_list_count(count) && ok;
}

void close_list() {
  rewrite.reset();
  L.ahead_blocks = 0;
  if (L.handle == k_no_handle) return;
  // A last try for a change whose failed write was already reported.
  if (L.held_block != k_no_block && L.block_changed) (void)write_list_block(static_cast<uint16_t>(L.held_block));
  dos_close(L.handle);
  L.handle = k_no_handle;
  L.read_only = false;
  L.held_block = k_no_block;
  L.block_changed = false;
}

bool begin_list_rewrite() {
  rewrite = std::make_unique<Rewrite>();
  if (rewrite->file.begin(L.file_name)) {
    rewrite->writes = GatheredWrites(rewrite->file.handle());
    return true;
  }
  rewrite.reset();
  return false;
}

bool copy_list_head() {
  uint8_t head[k_list_count_offset];
  return read_at(L.handle, 0, head, sizeof head) == static_cast<long>(sizeof head) &&
         write_list_at(0, head, sizeof head);
}

bool list_rewrite_active() { return rewrite != nullptr; }

bool commit_list_rewrite() {
  if (!rewrite) return false;
  const bool committed = rewrite->writes.flush() && rewrite->file.commit();
  rewrite.reset();
  if (L.handle != k_no_handle) dos_close(L.handle);
  L.handle = k_no_handle;
  L.ahead_blocks = 0;
  L.held_block = k_no_block;
  L.block_changed = false;
  if (!committed) return false;
  L.handle = dos_open(L.file_name, DosMode::read_write);
  return L.handle != k_no_handle;
}

bool create_list_file(const std::string& path) {
  close_list();
  L.file_name = path;
  L.handle = k_no_handle;
  L.ahead_blocks = 0;
  L.read_only = false;
  L.count = 0;
  L.held_block = k_no_block;
  L.block_changed = false;
  return begin_list_rewrite();
}

bool close_new_list() {
  const bool empty = L.count == 0;
  const std::string name = L.file_name;
  if (empty && start_options.drop_empty_lists) {
    close_list();
    dos_delete(name);
    if (current_list_name == bare_list_name(name)) current_list_name.clear();
    return false;
  }
  // Abandoned already, after a failure that was reported.
  if (!rewrite) {
    close_list();
    return false;
  }
  const bool complete = commit_list_rewrite();
  close_list();
  if (!complete) report_disk_full();
  return complete;
}

bool start_new_list(ListKind kind) {
  L.header = new_list_header(kind, db_name, control_record.change_counter);
  bool ok = write_list_header();
  L.criterion = blank_criterion();
  for (int k = 1; k <= k_criteria_records; ++k) ok = write_list_criterion(k) && ok;
  return write_list_count(0) && ok;
}

std::string bare_list_name(const std::string& path) {
  size_t start = path.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  std::string base = path.substr(start);
  return base.substr(0, base.find('.'));
}
