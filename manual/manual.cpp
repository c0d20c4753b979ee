#include "manual/manual.h"

#include <cstring>
#include <string>

namespace {

constexpr int k_page_lines = 60;
constexpr size_t k_entry_width = 60;

void put(std::FILE* out, const char* bytes, size_t n) { std::fwrite(bytes, 1, n, out); }
void put(std::FILE* out, const std::string& text) { put(out, text.data(), text.size()); }
void line_end(std::FILE* out) { put(out, "\r\n", 2); }
void form_feed(std::FILE* out) { std::fputc(12, out); }

void table_header(std::FILE* out) {
  line_end(out);
  put(out, "              Tovel Quenby Plus Help Manual Table of Contents\r\n");
  put(out, "              ==================================================\r\n");
  line_end(out);
}

void page_header(std::FILE* out, int page) {
  char text[96];
  std::snprintf(text, sizeof text, "                      Tovel Quenby Plus Help Manual                Page: %3d",
                page);
  line_end(out);
  put(out, text);
  line_end(out);
  put(out, "                      ================================\r\n");
  line_end(out);
}

// The index column indents the title in both the table and the manual.
std::string indented_title(const HelpTopic& topic) {
  return std::string(topic.index_col, ' ') + topic.title;
}

void write_contents(const HelpFile& file, std::FILE* out) {
  int page = 1;
  int page_lines = 4;
  table_header(out);
  int table_lines = 4;
  for (int i = 0; i < file.topic_count; ++i) {
    const HelpTopic topic = help_topic(file, i);
    if (is_chapter_topic(file, i)) {
      line_end(out);
      ++table_lines;
      ++page;
      page_lines = 4;
    } else {
      page_lines += 2;
    }
    std::string entry = indented_title(topic);
    entry.resize(k_entry_width, '.');
    char text[128];
    std::snprintf(text, sizeof text, "%-40s  %3d", entry.c_str(), page);
    put(out, text);
    line_end(out);
    ++table_lines;
    page_lines += 2;
    // Count the lines exactly as the manual pass will write them.
    uint64_t pos = topic.text_offset;
    for (int n = 0; n < topic.line_count; ++n) {
      HelpLine line;
      if (!read_help_line(file, pos, &line, &pos)) break;
      if (page_lines >= k_page_lines) {
        ++page;
        page_lines = 4;
      }
      if (table_lines >= k_page_lines) {
        form_feed(out);
        table_header(out);
        table_lines = 4;
      }
      if (!line.page_mark()) ++page_lines;
    }
  }
  form_feed(out);
}

void write_topics(const HelpFile& file, std::FILE* out) {
  page_header(out, 1);
  int page_lines = 4;
  int next_page = 2;
  for (int i = 0; i < file.topic_count; ++i) {
    const HelpTopic topic = help_topic(file, i);
    if (is_chapter_topic(file, i)) {
      form_feed(out);
      page_header(out, next_page++);
      page_lines = 4;
    } else {
      line_end(out);
      line_end(out);
      page_lines += 2;
    }
    // A title is written even on a full page; only text lines turn it.
    put(out, indented_title(topic));
    line_end(out);
    line_end(out);
    page_lines += 2;
    uint64_t pos = topic.text_offset;
    for (int n = 0; n < topic.line_count; ++n) {
      HelpLine line;
      if (!read_help_line(file, pos, &line, &pos)) break;
      if (page_lines >= k_page_lines) {
        form_feed(out);
        page_header(out, next_page++);
        page_lines = 4;
      }
      if (line.page_mark()) continue;
      put(out, "   ", 3);
      put(out, line.text, static_cast<size_t>(line.length));
      line_end(out);
      ++page_lines;
    }
  }
  form_feed(out);
}

}  // namespace

bool is_chapter_topic(const HelpFile& file, int i) {
  if (i <= 0) return false;
  const char c = help_topic(file, i).title[0];
  return c == 'I' || c == 'V' || c == 'X';
}

void write_manual(const HelpFile& file, std::FILE* out) {
  write_contents(file, out);
  write_topics(file, out);
}
