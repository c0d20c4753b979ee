#include "help/format/help_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/data_dirs.h"
#include "platform/little_endian.h"
#include "platform/regular_file.h"

void read_help_contexts(const uint8_t* data, size_t size, uint16_t contexts[k_help_contexts]) {
  for (int k = 0; k < k_help_contexts; ++k) {
    const size_t at = 3 + 2 * static_cast<size_t>(k);
    contexts[k] = at + 2 <= size ? get16(data + at) : 0;
  }
}

bool parse_help_file(const uint8_t* data, size_t size, HelpFile* file) {
  *file = HelpFile{};
  if (size < 1 || data[0] != k_help_mark) return false;
  file->data = data;
  file->size = size;
  file->stated_topics = size >= 3 ? get16(data + 1) : 0;
  read_help_contexts(data, size, file->contexts);
  const size_t room = size > k_help_header_bytes ? (size - k_help_header_bytes) / k_help_entry_bytes : 0;
  file->topic_count = static_cast<int>(room < file->stated_topics ? room : file->stated_topics);
  return true;
}

bool help_file_complete(const HelpFile& file) {
  if (file.topic_count != file.stated_topics) return false;
  uint64_t lines = 0;
  for (int i = 0; i < file.topic_count; ++i) lines += help_topic(file, i).line_count;
  if (lines > file.size) return false;
  for (int i = 0; i < file.topic_count; ++i) {
    const HelpTopic topic = help_topic(file, i);
    uint64_t pos = topic.text_offset;
    for (int n = 0; n < topic.line_count; ++n) {
      HelpLine line;
      uint64_t next = 0;
      if (!read_help_line(file, pos, &line, &next)) return false;
      // No NUL before the data ran out: the file was cut inside this line.
      if (next == file.size && file.data[file.size - 1] != 0 && next - pos < k_help_line_read) return false;
      pos = next;
    }
  }
  return true;
}

HelpTopic help_topic(const HelpFile& file, int i) {
  HelpTopic topic;
  if (i < 0 || i >= file.topic_count) return topic;
  const uint8_t* e = file.data + k_help_header_bytes + k_help_entry_bytes * static_cast<size_t>(i);
  std::memcpy(topic.title, e, k_help_title_max);
  topic.title[k_help_title_max] = '\0';
  topic.text_offset = get32(e + 41);
  topic.line_count = get16(e + 45);
  topic.index_row = e[47];
  topic.index_col = e[48];
  topic.title_length = e[49];
  return topic;
}

bool read_help_line(const HelpFile& file, uint64_t pos, HelpLine* line, uint64_t* next) {
  *line = HelpLine{};
  if (pos >= file.size) {
    *next = pos;
    return false;
  }
  const size_t start = static_cast<size_t>(pos);
  const size_t avail = file.size - start < k_help_line_read ? file.size - start : k_help_line_read;
  const uint8_t* p = file.data + start;
  const void* nul = std::memchr(p, 0, avail);
  size_t length = 0;
  if (nul) {
    length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
    *next = pos + length + 1;
  } else {
    length = avail < static_cast<size_t>(k_help_line_max) ? avail : static_cast<size_t>(k_help_line_max);
    *next = pos + avail;
  }
  std::memcpy(line->text, p, length);
  line->text[length] = '\0';
  line->length = static_cast<int>(length);
  return true;
}

int help_context_topic(const HelpFile& file, int k) {
  if (k < 0 || k >= k_help_contexts) return 0;
  const int t = file.contexts[k];
  return t < file.topic_count ? t : 0;
}

std::string help_file_name() {
  const std::string name = "qnb.hlp";
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) return name;
  // Alphabetical, so that the choice does not depend on the directory's order.
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::string candidate = entry.path().filename().string();
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(candidate[i])) == name[i];
    if (same && (found.empty() || candidate < found)) found = candidate;
  }
  return found.empty() ? name : found;
}

HelpRead read_help_bytes(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* f = open_regular_file(path);
  if (!f) return HelpRead::cannot_open;
  HelpRead result = HelpRead::ok;
  bytes->clear();
  // Room for the whole file at once: read at every start, it should not be
  // copied as the buffer grows.
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) {
    try {
      bytes->reserve(std::min<size_t>(static_cast<size_t>(st.st_size), k_help_file_max_bytes));
    } catch (const std::bad_alloc&) {
      // Without the room, the buffer grows as it reads.
    }
  }
  uint8_t chunk[8192];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got == 0) break;
    const size_t keep = bytes->size() + got > k_help_file_max_bytes ? k_help_file_max_bytes - bytes->size() : got;
    // The program reports a short memory instead of ending on it.
    try {
      bytes->insert(bytes->end(), chunk, chunk + keep);
    } catch (const std::bad_alloc&) {
      result = HelpRead::out_of_memory;
      break;
    }
    if (bytes->size() >= k_help_file_max_bytes) break;
  }
  if (result == HelpRead::ok && bytes->empty() && std::ferror(f)) result = HelpRead::cannot_open;
  std::fclose(f);
  if (result != HelpRead::ok) bytes->clear();
  return result;
}

HelpRead load_help_file(std::vector<uint8_t>* bytes) {
  HelpRead result = read_help_bytes(help_file_name().c_str(), bytes);
  for (const std::string& dir : data_directories()) {
    if (result != HelpRead::cannot_open) break;
    result = read_help_bytes((dir + "/qnb.hlp").c_str(), bytes);
  }
  return result;
}
