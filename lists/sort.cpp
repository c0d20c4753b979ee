#include "lists/sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "db/address_fields.h"
#include "platform/ascii.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

namespace {

constexpr int k_block_entries = 256;
// Work-file transfers go through buffers of this size rather than one call
// per record.
constexpr size_t k_transfer_bytes = 64 * 1024;

// The field a sort code names: upper-case codes only (the screen upper-cases
// what is typed); "9" and "#" select but do not sort.
int key_field(char code) { return code >= 'a' && code <= 'z' ? 0 : sort_code_field(code); }

template <typename T>
std::unique_ptr<T[]> try_allocate(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n == 0 ? 1 : n]);
}

// Records of one run (or of the whole list in memory), sorted through an
// index so that the records themselves never move.
struct Run {
  uint8_t* area = nullptr;
  size_t record_size = 0;
  uint32_t count = 0;
  uint32_t* order = nullptr;

  const uint8_t* record(uint32_t i) const { return area + static_cast<size_t>(order[i]) * record_size; }
};

// The first eight bytes of a key as a number that orders as the bytes do
// (zeros after a shorter key): most comparisons end there, without a call.
uint64_t key_prefix(const uint8_t* key, size_t length) {
  if (length >= 8) {
    uint64_t v;
    std::memcpy(&v, key, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
  }
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < length ? key[i] : 0u);
  return v;
}

// The key bytes from the given one on (after the first eight unless told),
// compared eight at a time as numbers and then one by one: <0, 0 or >0 as
// for memcmp.
int compare_rest(const uint8_t* a, const uint8_t* b, size_t length, size_t from = 8) {
  size_t i = from;
  for (; i + 8 <= length; i += 8) {
    const uint64_t x = key_prefix(a + i, 8);
    const uint64_t y = key_prefix(b + i, 8);
    if (x != y) return x < y ? -1 : 1;
  }
  for (; i < length; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// Where each key in force lies in the form, worked out once for a sort.
struct KeyPlan {
  int count = 0;
  int offset[k_sort_keys] = {};
  int width[k_sort_keys] = {};
  // What each character of a key becomes: upper-cased unless the sort is
  // case sensitive, and turned around for a descending key.
  std::array<uint8_t, 256> byte[k_sort_keys] = {};
};

KeyPlan plan_keys(const SortKeys keys, bool case_sensitive) {
  KeyPlan plan;
  plan.count = sort_keys_in_force(keys);
  for (int i = 0; i < plan.count; ++i) {
    const AddressField& f = k_address_field[key_field(keys[i].code)];
    plan.offset[i] = f.offset;
    plan.width[i] = f.sort_width;
    for (int c = 0; c < 256; ++c) {
      const auto b = static_cast<uint8_t>(case_sensitive ? c : ascii_upcase(c));
      plan.byte[i][static_cast<size_t>(c)] = keys[i].direction == 'D' ? static_cast<uint8_t>(255 - b) : b;
    }
  }
  return plan;
}

void planned_keys(const KeyPlan& plan, const AddressForm& form, uint8_t* out) {
  for (int i = 0; i < plan.count; ++i) {
    const auto* text = reinterpret_cast<const uint8_t*>(form.data() + plan.offset[i]);
    const std::array<uint8_t, 256>& map = plan.byte[i];
    for (int j = 0; j < plan.width[i]; ++j) out[j] = map[text[j]];
    out += plan.width[i];
  }
}

uint16_t address_of(const uint8_t* record) { return static_cast<uint16_t>(record[0] | record[1] << 8); }

// The run's order by key. The keys' first 8 x Words bytes are held as
// numbers beside each record's number and sorted byte by byte from the
// first (a byte all of a group share costs one count and no move); groups
// of a few, and keys equal that far, are finished by comparing. Only keys
// longer than 8 x Words bytes compare their other bytes in the records.
template <int Words>
class KeyedSort {
 public:
  struct Keyed {
    uint64_t word[Words];
    uint32_t index;
  };

  // count keys of length bytes. area: the records the keys came from, for
  // keys longer than the bytes held (nullptr when they are not).
  KeyedSort(uint32_t count, size_t length, const uint8_t* area, size_t record_size)
      : count_(count), length_(length), area_(area), record_size_(record_size), keyed_(try_allocate<Keyed>(count)),
        spare_(try_allocate<Keyed>(count)) {}

  bool ready() const { return keyed_ && spare_; }
  void set(uint32_t i, const uint8_t* key, uint32_t index) {
    for (size_t w = 0; w < Words; ++w) keyed_[i].word[w] = 8 * w < length_ ? key_prefix(key + 8 * w, length_ - 8 * w) : 0;
    keyed_[i].index = index;
  }
  void sort() { by_byte(0, count_, 0, false); }
  uint32_t index(uint32_t i) const { return keyed_[i].index; }

 private:
  static constexpr size_t k_held_bytes = 8 * Words;
  // Groups this small are put in order by comparing.
  static constexpr uint32_t k_few = 32;

  static uint8_t byte_of(const Keyed& k, size_t p) { return static_cast<uint8_t>(k.word[p / 8] >> (56 - 8 * (p % 8))); }

  bool less(const Keyed& a, const Keyed& b) const {
    for (size_t w = 0; w < Words; ++w)
      if (a.word[w] != b.word[w]) return a.word[w] < b.word[w];
    return length_ > k_held_bytes && compare_rest(key_of(a), key_of(b), length_, k_held_bytes) < 0;
  }
  const uint8_t* key_of(const Keyed& k) const { return area_ + static_cast<size_t>(k.index) * record_size_ + 2; }

  // Entries first .. first + n - 1, alike in their bytes before p, held in
  // keyed_ or (in_spare) in spare_: each pass moves a group from one to the
  // other, and a group done in spare_ goes back.
  void by_byte(uint32_t first, uint32_t n, size_t p, bool in_spare) {
    Keyed* a = (in_spare ? spare_ : keyed_).get() + first;
    for (;; ++p) {
      if (n <= k_few || p >= k_held_bytes || p >= length_) {
        if (n > 1 && (p < k_held_bytes || length_ > k_held_bytes))
          std::sort(a, a + n, [this](const Keyed& x, const Keyed& y) { return less(x, y); });
        if (in_spare) std::copy(a, a + n, keyed_.get() + first);
        return;
      }
      // Bytes the whole group shares are passed over a word at a time.
      const size_t w = p / 8;
      uint64_t differ = 0;
      for (uint32_t i = 1; i < n; ++i) differ |= a[i].word[w] ^ a[0].word[w];
      differ &= ~uint64_t{0} >> (8 * (p % 8));
      if (differ == 0) {
        p = 8 * w + 7;
        continue;
      }
      p = 8 * w + static_cast<size_t>(std::countl_zero(differ)) / 8;
      uint32_t count[256] = {};
      for (uint32_t i = 0; i < n; ++i) ++count[byte_of(a[i], p)];
      uint32_t next[256];
      uint32_t at = 0;
      for (int b = 0; b < 256; ++b) {
        next[b] = at;
        at += count[b];
      }
      Keyed* out = (in_spare ? keyed_ : spare_).get() + first;
      for (uint32_t i = 0; i < n; ++i) out[next[byte_of(a[i], p)]++] = a[i];
      uint32_t from = 0;
      for (int b = 0; b < 256; ++b) {
        if (count[b] == 1 && !in_spare) keyed_[first + from] = out[from];
        if (count[b] > 1) by_byte(first + from, count[b], p + 1, !in_spare);
        from += count[b];
      }
      return;
    }
  }

  uint32_t count_;
  size_t length_;
  const uint8_t* area_;
  size_t record_size_;
  std::unique_ptr<Keyed[]> keyed_;
  std::unique_ptr<Keyed[]> spare_;
};

bool begin_output(const SortJob& job) { return !job.begin_output || job.begin_output(job.context); }

// Emits the address of a sorted record, passing over a hole; false (the
// outcome emit_failed) when it could not be written.
bool emit_entry(const SortJob& job, SortResult& result, uint16_t address) {
  if (address == 0) return true;
  if (!job.emit(job.context, result.emitted, address)) {
    result.outcome = SortOutcome::emit_failed;
    return false;
  }
  ++result.emitted;
  return true;
}

// The keys of positions first .. first + n - 1 (1-based), reading their
// blocks in order: key(i, address, key bytes) for each, 0 for a hole.
template <typename Take>
void for_each_key(const SortJob& job, uint32_t first, uint32_t n, Take take) {
  const KeyPlan plan = plan_keys(job.keys, job.case_sensitive);
  uint16_t entries[k_block_entries];
  uint32_t held = UINT32_MAX;
  AddressForm form;
  uint8_t key[k_sort_keys * k_sort_key_max];
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t index = first - 1 + i;
    const uint32_t block = index / k_block_entries;
    if (block != held) {
      std::fill(std::begin(entries), std::end(entries), uint16_t{0});
      job.read_block(job.context, static_cast<uint16_t>(block), entries);
      held = block;
    }
    const uint16_t address = entries[index % k_block_entries];
    if (address == 0) {
      form.fill(' ');
    } else {
      job.fetch(job.context, address, form);
    }
    planned_keys(plan, form, key);
    take(i, address, key);
  }
}

template <int Words>
void sort_run(Run& run) {
  const size_t size = run.record_size;
  KeyedSort<Words> keyed(run.count, size - 2, run.area, size);
  if (!keyed.ready()) {
    // Without the room, the records' numbers are sorted on the records.
    for (uint32_t i = 0; i < run.count; ++i) run.order[i] = i;
    std::sort(run.order, run.order + run.count, [&run, size](uint32_t a, uint32_t b) {
      return compare_rest(run.area + static_cast<size_t>(a) * size + 2, run.area + static_cast<size_t>(b) * size + 2,
                          size - 2, 0) < 0;
    });
    return;
  }
  for (uint32_t i = 0; i < run.count; ++i) keyed.set(i, run.area + static_cast<size_t>(i) * size + 2, i);
  keyed.sort();
  for (uint32_t i = 0; i < run.count; ++i) run.order[i] = keyed.index(i);
}

// Builds the records of positions first .. first + n - 1 (1-based) and
// puts the run in order.
void build_records(const SortJob& job, uint32_t first, uint32_t n, Run& run) {
  const size_t length = run.record_size - 2;
  for_each_key(job, first, n, [&run, length](uint32_t i, uint16_t address, const uint8_t* key) {
    uint8_t* r = run.area + static_cast<size_t>(i) * run.record_size;
    r[0] = static_cast<uint8_t>(address & 0xFF);
    r[1] = static_cast<uint8_t>(address >> 8);
    std::memcpy(r + 2, key, length);
  });
  run.count = n;
  switch (std::min<size_t>((length + 7) / 8, 4)) {
    case 1: sort_run<1>(run); break;
    case 2: sort_run<2>(run); break;
    case 3: sort_run<3>(run); break;
    default: sort_run<4>(run); break;
  }
}

// Keys of no more than 8 x Words bytes need no records beside them: the
// whole list's keys are held with their addresses and sorted. False (with
// nothing emitted or asked) when the memory cannot be had.
template <int Words>
bool sort_short_keys(const SortJob& job, size_t length, SortResult& result) {
  KeyedSort<Words> keyed(job.count, length, nullptr, 0);
  if (!keyed.ready()) return false;
  if (job.started) job.started(job.context, result.on_disk);
  for_each_key(job, 1, job.count,
               [&keyed](uint32_t i, uint16_t address, const uint8_t* key) { keyed.set(i, key, address); });
  keyed.sort();
  if (job.stop) job.stop(job.context);
  if (!begin_output(job)) {
    result.outcome = SortOutcome::emit_failed;
    return true;
  }
  for (uint32_t i = 0; i < job.count; ++i)
    if (!emit_entry(job, result, static_cast<uint16_t>(keyed.index(i)))) return true;
  return true;
}

class WorkWriter {
public:
  WorkWriter(DosHandle h, uint8_t* buffer) : handle_(h), buffer_(buffer) {}
  bool put(const uint8_t* record, size_t size) {
    if (used_ + size > k_transfer_bytes && !flush()) return false;
    std::memcpy(buffer_ + used_, record, size);
    used_ += size;
    return true;
  }
  bool flush() {
    if (used_ == 0) return true;
    const long n = dos_write(handle_, buffer_, used_);
    const bool ok = n == static_cast<long>(used_);
    used_ = 0;
    return ok;
  }

private:
  DosHandle handle_;
  uint8_t* buffer_;
  size_t used_ = 0;
};

// Reads records from a stretch of a work file with positioned reads, so
// that many readers can share one file.
class WorkReader {
public:
  WorkReader(DosHandle h, uint8_t* buffer, size_t buffer_bytes, size_t record_size, uint64_t from, uint32_t records)
      : handle_(h), buffer_(buffer), bytes_(buffer_bytes), size_(record_size), from_(from), left_(records) {}
  // The next record, or nullptr at the end or on a short read (failed()).
  const uint8_t* next() {
    if (left_ == 0) return nullptr;
    if (at_ + size_ > held_) {
      const size_t room = bytes_ / size_ * size_;
      const size_t want = std::min(room, static_cast<size_t>(left_) * size_);
      const long n = from_ > UINT32_MAX ? -1 : dos_read_at(handle_, buffer_, want, static_cast<uint32_t>(from_));
      held_ = n > 0 ? static_cast<size_t>(n) : 0;
      from_ += held_;
      at_ = 0;
      if (held_ < size_) {
        failed_ = true;
        left_ = 0;
        return nullptr;
      }
    }
    const uint8_t* r = buffer_ + at_;
    at_ += size_;
    --left_;
    return r;
  }
  bool failed() const { return failed_; }

private:
  DosHandle handle_;
  uint8_t* buffer_;
  size_t bytes_;
  size_t size_;
  uint64_t from_;
  uint32_t left_;
  size_t held_ = 0;
  size_t at_ = 0;
  bool failed_ = false;
};

// The two work files, closed and removed whatever way the sort ends.
struct WorkFiles {
  WorkFile file[2];
  DosHandle handle[2] = {k_no_handle, k_no_handle};

  bool create(const SortJob& job) {
    for (int i = 0; i < 2; ++i) {
      if (!file[i].create(job.work_beside)) return false;
      handle[i] = file[i].handle();
    }
    return true;
  }
};

// Each run's reader in the merge gets a buffer of this size.
constexpr size_t k_merge_buffer_bytes = 32 * 1024;

// The runs of the first work file merged at once into the second. On equal
// keys the later run's record goes first, as when each run was merged in
// turn in front of those before it.
SortOutcome merge_runs(const std::vector<uint32_t>& run_sizes, size_t size, DosHandle from, DosHandle to,
                       uint8_t* write_buffer) {
  const size_t runs = run_sizes.size();
  auto buffers = try_allocate<uint8_t>(runs * k_merge_buffer_bytes);
  auto fronts = try_allocate<const uint8_t*>(runs);
  // The heap holds each run's front by its key's first eight bytes, so that
  // most comparisons never touch the records.
  struct Front {
    uint64_t prefix;
    uint32_t run;
  };
  auto heap = try_allocate<Front>(runs);
  if (!buffers || !fronts || !heap) return SortOutcome::no_buffer;
  std::vector<WorkReader> readers;
  readers.reserve(runs);
  uint64_t offset = 0;
  for (size_t i = 0; i < runs; ++i) {
    readers.emplace_back(from, buffers.get() + i * k_merge_buffer_bytes, k_merge_buffer_bytes, size, offset,
                         run_sizes[i]);
    offset += static_cast<uint64_t>(run_sizes[i]) * size;
  }
  // The top is the smallest front; on equal keys the later run.
  auto after = [&](const Front& a, const Front& b) {
    if (a.prefix != b.prefix) return a.prefix > b.prefix;
    const int c = compare_rest(fronts[a.run] + 2, fronts[b.run] + 2, size - 2);
    return c != 0 ? c > 0 : a.run < b.run;
  };
  size_t live = 0;
  for (uint32_t i = 0; i < runs; ++i) {
    fronts[i] = readers[i].next();
    if (fronts[i]) heap[live++] = Front{key_prefix(fronts[i] + 2, size - 2), i};
  }
  std::make_heap(heap.get(), heap.get() + live, after);
  if (!dos_seek(to, 0)) return SortOutcome::disk_full;
  WorkWriter writer(to, write_buffer);
  // The top's run gives its next record, which sinks to its place: one pass
  // down the heap instead of a pop and a push.
  while (live > 0) {
    const uint32_t r = heap[0].run;
    if (!writer.put(fronts[r], size)) return SortOutcome::disk_full;
    fronts[r] = readers[r].next();
    Front moving{};
    if (fronts[r]) {
      moving = Front{key_prefix(fronts[r] + 2, size - 2), r};
    } else {
      moving = heap[--live];
      if (live == 0) break;
    }
    size_t at = 0;
    for (size_t child = 1; child < live; child = 2 * at + 1) {
      if (child + 1 < live && after(heap[child], heap[child + 1])) ++child;
      if (!after(moving, heap[child])) break;
      heap[at] = heap[child];
      at = child;
    }
    heap[at] = moving;
  }
  // A work file that reads back short would lose entries: give up instead.
  for (const WorkReader& reader : readers)
    if (reader.failed()) return SortOutcome::disk_full;
  return writer.flush() ? SortOutcome::sorted : SortOutcome::disk_full;
}

// The whole list in one run. on_disk: a list the DOS work area could not
// hold, which the user is told is sorted on disk.
SortResult sort_in_memory(const SortJob& job, size_t size, bool on_disk) {
  SortResult result;
  result.on_disk = on_disk;
  result.runs = 1;
  const size_t length = size - 2;
  bool sorted = false;
  switch ((length + 7) / 8) {
    case 1: sorted = sort_short_keys<1>(job, length, result); break;
    case 2: sorted = sort_short_keys<2>(job, length, result); break;
    case 3: sorted = sort_short_keys<3>(job, length, result); break;
    case 4: sorted = sort_short_keys<4>(job, length, result); break;
    default: break;
  }
  if (sorted) return result;
  const uint32_t slots = (job.count + k_block_entries - 1u) / k_block_entries * k_block_entries;
  auto area = try_allocate<uint8_t>(static_cast<size_t>(slots) * size);
  auto order = try_allocate<uint32_t>(slots);
  if (!area || !order) {
    result.outcome = SortOutcome::no_area;
    return result;
  }
  if (job.started) job.started(job.context, on_disk);
  Run run{area.get(), size, 0, order.get()};
  build_records(job, 1, job.count, run);
  // The only run: there is nothing left to stop.
  if (job.stop) job.stop(job.context);
  if (!begin_output(job)) {
    result.outcome = SortOutcome::emit_failed;
    return result;
  }
  for (uint32_t i = 0; i < run.count; ++i)
    if (!emit_entry(job, result, address_of(run.record(i)))) return result;
  return result;
}

SortResult sort_on_disk(const SortJob& job, size_t size, uint32_t capacity) {
  SortResult result;
  result.on_disk = true;
  WorkFiles files;
  if (!files.create(job)) {
    result.outcome = SortOutcome::disk_full;
    return result;
  }
  auto area = try_allocate<uint8_t>((static_cast<size_t>(capacity) + 1) * size);
  auto order = try_allocate<uint32_t>(capacity);
  if (!area || !order) {
    result.outcome = SortOutcome::no_area;
    return result;
  }
  if (job.started) job.started(job.context, true);
  auto read_buffer = try_allocate<uint8_t>(k_transfer_bytes);
  auto write_buffer = try_allocate<uint8_t>(k_transfer_bytes);
  if (!read_buffer || !write_buffer) {
    result.outcome = SortOutcome::no_buffer;
    return result;
  }

  // Each run sorted and written after those before it in the first file.
  Run run{area.get(), size, 0, order.get()};
  std::vector<uint32_t> run_sizes;
  uint32_t read = 0;
  if (!dos_seek(files.handle[0], 0)) {
    result.outcome = SortOutcome::disk_full;
    return result;
  }
  WorkWriter runs_out(files.handle[0], write_buffer.get());
  do {
    const uint32_t n = std::min<uint32_t>(capacity, job.count - read);
    build_records(job, read + 1, n, run);
    for (uint32_t i = 0; i < run.count; ++i) {
      if (!runs_out.put(run.record(i), size)) {
        result.outcome = SortOutcome::disk_full;
        return result;
      }
    }
    run_sizes.push_back(n);
    ++result.runs;
    read += n;
    const bool stop = job.stop && job.stop(job.context);
    if (stop && read < job.count) {
      result.outcome = SortOutcome::stopped;
      return result;
    }
  } while (read < job.count);
  if (!runs_out.flush()) {
    result.outcome = SortOutcome::disk_full;
    return result;
  }
  result.outcome = merge_runs(run_sizes, size, files.handle[0], files.handle[1], write_buffer.get());
  if (result.outcome != SortOutcome::sorted) return result;

  // Checked before the list is touched, so that a short file cannot leave
  // the list half written.
  const DosHandle last = files.handle[1];
  const uint32_t merged = read;
  if (dos_file_size(last) < static_cast<long>(static_cast<size_t>(merged) * size)) {
    result.outcome = SortOutcome::disk_full;
    return result;
  }
  if (!begin_output(job)) {
    result.outcome = SortOutcome::emit_failed;
    return result;
  }
  WorkReader reader(last, read_buffer.get(), k_transfer_bytes, size, 0, merged);
  while (const uint8_t* r = reader.next())
    if (!emit_entry(job, result, address_of(r))) return result;
  // A work file that reads back short would drop entries from the list.
  if (reader.failed()) result.outcome = SortOutcome::disk_full;
  return result;
}

}  // namespace

int sort_key_width(char code) {
  const int f = key_field(code);
  return f == 0 ? 0 : k_address_field[f].sort_width;
}

bool sort_code_valid(char code) { return code == ' ' || key_field(code) != 0; }

int sort_key_field(char code) { return key_field(code); }

int sort_keys_in_force(const SortKeys keys) {
  int n = 0;
  while (n < k_sort_keys && sort_key_width(keys[n].code) != 0) ++n;
  return n;
}

size_t sort_record_size(const SortKeys keys) {
  size_t r = 2;
  for (int i = 0; i < sort_keys_in_force(keys); ++i) r += static_cast<size_t>(sort_key_width(keys[i].code));
  return r;
}

namespace {

uint32_t capacity_of(size_t area_bytes, size_t record_size) {
  const size_t fit = area_bytes / record_size;
  return fit < 1 ? 0 : static_cast<uint32_t>((fit - 1) / k_block_entries * k_block_entries);
}

}  // namespace

uint32_t sort_capacity(size_t record_size) { return capacity_of(k_sort_area_bytes, record_size); }

void make_sort_keys(const SortKeys keys, const AddressForm& form, bool case_sensitive, uint8_t* out) {
  planned_keys(plan_keys(keys, case_sensitive), form, out);
}

bool sort_goes_to_disk(const SortKeys keys, uint16_t count) { return count >= sort_capacity(sort_record_size(keys)); }

SortResult sort_entries(const SortJob& job) {
  const size_t size = sort_record_size(job.keys);
  const uint32_t capacity = sort_capacity(size);
  if (job.count < capacity) return sort_in_memory(job, size, false);
  const uint32_t run = std::max(capacity, capacity_of(job.run_bytes, size));
  if (job.count < run) {
    SortResult r = sort_in_memory(job, size, true);
    // Without that much memory, runs of the DOS work area.
    if (r.outcome != SortOutcome::no_area) return r;
    return sort_on_disk(job, size, capacity);
  }
  SortResult r = sort_on_disk(job, size, run);
  if (r.outcome == SortOutcome::no_area && run > capacity) r = sort_on_disk(job, size, capacity);
  return r;
}
