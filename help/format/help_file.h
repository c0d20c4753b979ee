// The help file qnb.hlp, read by both programs: a mark, the number of topics,
// the table that ties each screen of qnb to a topic, the 50-byte topic
// entries and the NUL-ended text lines they point to.
//
// The reader works on a byte buffer and never trusts the file: entries that
// do not fit the data are not topics, and a line is never read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t k_help_mark = 20;
constexpr int k_help_contexts = 60;
constexpr size_t k_help_header_bytes = 123;  // mark, N, context table
constexpr size_t k_help_entry_bytes = 50;
constexpr int k_help_title_max = 40;
constexpr int k_help_line_max = 79;
constexpr size_t k_help_line_read = 80;  // a reader takes this much at a line's offset

// Larger files are read only this far (a real help file is a few hundred KB).
constexpr size_t k_help_file_max_bytes = 16u * 1024 * 1024;

struct HelpTopic {
  // The title field as stored; byte 40 is always NUL here, so the title is
  // a C string of at most 40 characters. Bytes after the title's own NUL are
  // kept as stored, since the index writes title_length bytes of the field.
  char title[k_help_title_max + 1] = {};
  uint32_t text_offset = 0;
  uint16_t line_count = 0;
  uint8_t index_row = 0;
  uint8_t index_col = 0;
  uint8_t title_length = 0;
};

// A view of a help file held in memory by the caller.
struct HelpFile {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint16_t stated_topics = 0;  // N as the file gives it
  int topic_count = 0;         // the entries that lie wholly inside the data
  uint16_t contexts[k_help_contexts] = {};
};

struct HelpLine {
  char text[k_help_line_max + 1] = {};
  int length = 0;
  // A line that begins with "/" ends a screen page and is not printed.
  bool page_mark() const { return length > 0 && text[0] == '/'; }
};

// The 60 screen contexts as far as the data holds them; missing ones are 0.
void read_help_contexts(const uint8_t* data, size_t size, uint16_t contexts[k_help_contexts]);

// False when the data is empty or its mark is not 20.
bool parse_help_file(const uint8_t* data, size_t size, HelpFile* file);

// Whether the file holds all it promises: the N topic entries, and for each
// topic its lines, every one ended within the data. Lines take at least a
// byte each, so topics claiming more lines in all than the file has bytes
// are not a help file either (they would print without end).
bool help_file_complete(const HelpFile& file);

// Topic i, or the sentinel (row 0, no lines, empty title) for any i that is
// not a topic of the file; the index ends its last page on the sentinel.
HelpTopic help_topic(const HelpFile& file, int i);

// The line at byte position pos. False when pos lies at or past the end of
// the data: the topic has no more lines. *next is where the following line
// starts. A line with no NUL within the 80 bytes read keeps its first 79.
bool read_help_line(const HelpFile& file, uint64_t pos, HelpLine* line, uint64_t* next);

// The topic that screen context k opens: its table entry when that names a
// topic, topic 0 for a negative k and for any entry out of range.
int help_context_topic(const HelpFile& file, int k);

enum class HelpRead { ok, cannot_open, out_of_memory };

// The help file's name in the current directory: qnb.hlp, or the first name
// that matches it without regard to case (files copied from DOS are QNB.HLP).
std::string help_file_name();

// Reads a whole file (at most k_help_file_max_bytes) into bytes.
HelpRead read_help_bytes(const char* path, std::vector<uint8_t>* bytes);

// The help file as both programs look for it: qnb.hlp of the current
// directory first, then the installed one (data_directories).
HelpRead load_help_file(std::vector<uint8_t>* bytes);
