#include "help/help_manager.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "help/format/help_file.h"
#include "help/help_state.h"
#include "shell/field_editor.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_page_first_row = 3;
constexpr int k_page_last_row = 22;  // 20 lines to a screen page

void centre_reverse(int row, const char* text) {
  const uint8_t keep = normal_attr;
  normal_attr = reverse_attr;
  center_text(row, text);
  normal_attr = keep;
}

void draw_help_frame(const std::string& heading) {
  clear_screen();
  draw_box(1, 1, 25, 80);
  center_text(1, heading);
}

// The index pages: runs of topics with increasing rows, each page starting
// at a topic on row 0 or 1.
struct IndexState {
  const HelpFile* file = nullptr;
  int first = 0;
  int last = -1;
  int row_of(int i) const { return help_topic(*file, i).index_row; }
};

// The sentinel after the last topic has row 0, so a page always ends there.
int page_end(const IndexState& s, int first) {
  int last = first;
  while (last + 1 < s.file->topic_count && s.row_of(last + 1) > s.row_of(last)) ++last;
  return last;
}

void page_back(IndexState& s) {
  int first = s.first - 1;
  while (first > 0 && s.row_of(first) > 1) --first;
  s.first = first;
  s.last = page_end(s, first);
}

void page_forward(IndexState& s) {
  s.first = s.last + 1;
  s.last = page_end(s, s.first);
}

// Each step back lowers the first topic and each step forward raises it past
// t, so both loops end even on a file whose rows break the page rules.
void find_page(IndexState& s, int t) {
  while (t < s.first) page_back(s);
  while (t > s.last) page_forward(s);
}

// The title cells of topic t on the index, clipped to the screen.
void title_cells(const HelpTopic& topic, int* row, int* col, int* count) {
  *row = topic.index_row + 1;
  *col = topic.index_col + 1;
  int n = topic.title_length > k_help_title_max ? k_help_title_max : topic.title_length;
  if (*row > k_screen_rows || *col > k_screen_cols) n = 0;
  if (*col + n - 1 > k_screen_cols) n = k_screen_cols - *col + 1;
  *count = n;
}

void mark_title(const IndexState& s, int t, uint8_t attribute) {
  int row = 0, col = 0, count = 0;
  title_cells(help_topic(*s.file, t), &row, &col, &count);
  if (count > 0) recolour(row, col, attribute, count);
}

void draw_index_page(IndexState& s, int t) {
  draw_help_frame(format_text("%c Quenby Plus Help Manager Topics %c", 185, 204));
  find_page(s, t);
  for (int i = s.first; i <= s.last; ++i) {
    const HelpTopic topic = help_topic(*s.file, i);
    int row = 0, col = 0, count = 0;
    title_cells(topic, &row, &col, &count);
    if (count > 0) put_chars(row, col, count, topic.title);
  }
  centre_reverse(23, "RET = Display Topic      UP = Previous Topic  PGUP = Previous Page of Topics");
  centre_reverse(24, "ESC = Exit Help Manager  DN = Next Topic      PGDN = Next Page of Topics    ");
}

// The index at topic t; returns the chosen topic, or -1 for ESC.
int show_index(IndexState& s, int t) {
  draw_index_page(s, t);
  const std::string keys = std::string("\r") + key_byte(key::up) + key_byte(key::down) + key_byte(key::pgup) +
                           key_byte(key::pgdn);
  const int count = s.file->topic_count;
  for (;;) {
    if (count > 0) mark_title(s, t, reverse_attr);
    const KeyCode k = read_choice_keys(keys);
    if (count > 0) mark_title(s, t, normal_attr);
    if (k == key::esc) return -1;
    if (count == 0) continue;  // nothing to show or move to
    if (k == key::ret) return t;
    int go = t;
    if (k == key::up) {
      if (s.row_of(t) > 1 && t > 0) {
        go = t - 1;
      } else if (s.first > 0) {
        IndexState prev = s;  // as PgUp, but at the previous page's last topic
        page_back(prev);
        go = prev.last;
      }
    } else if (k == key::down) {
      if (t + 1 < count && s.row_of(t + 1) > s.row_of(t)) {
        go = t + 1;
      } else if (s.last + 1 < count) {
        go = s.last + 1;
      }
    } else if (k == key::pgup) {
      if (s.first > 0) {
        IndexState prev = s;
        page_back(prev);
        go = prev.first;
      }
    } else if (k == key::pgdn) {
      if (s.last + 1 < count) go = s.last + 1;
    }
    if (go < s.first || go > s.last) draw_index_page(s, go);
    t = go;
  }
}

// Shows topic t a screen page at a time; returns the key that leaves it:
// RETURN, ESC, PgDn for the next topic or PgUp for the previous one.
KeyCode show_topic(const HelpFile& file, int t) {
  const HelpTopic topic = help_topic(file, t);
  const std::string keys = std::string("\r") + key_byte(key::pgdn) + key_byte(key::pgup);
  int lines = topic.line_count;
  int shown = 0;
  uint64_t pos = topic.text_offset;
  for (;;) {
    draw_help_frame(format_text("%c %s %c", 185, topic.title, 204));
    for (int row = k_page_first_row; row <= k_page_last_row && shown < lines; ++row) {
      HelpLine line;
      if (!read_help_line(file, pos, &line, &pos)) {
        lines = shown;  // the file ends before the topic's lines do
        break;
      }
      ++shown;
      if (line.page_mark()) break;
      put_text(row, 3, line.text);
    }
    centre_reverse(23, "RET = Return to Topic Index           PGDN = Next Page    ");
    centre_reverse(24, "ESC = Exit Help Manager               PGUP = Previous Page");
    const bool more = shown < lines;
    if (more) put_text(25, 71, " More ...");
    const KeyCode k = read_choice_keys(keys);
    const bool restart = more ? (k == key::pgup && shown - 40 >= 0) : (k == key::pgup && shown > 20);
    if (restart) {
      shown = 0;
      pos = topic.text_offset;
      continue;
    }
    if (more && k == key::pgdn) continue;
    return k;
  }
}

void browse_help(const HelpFile& file) {
  IndexState index;
  index.file = &file;
  index.last = file.topic_count > 0 ? page_end(index, 0) : -1;
  int t = help_context < 0 ? 0 : help_context_topic(file, help_context);
  for (;;) {
    t = show_index(index, t);
    if (t < 0) return;
    for (;;) {
      const KeyCode k = show_topic(file, t);
      if (k == key::esc) return;
      if (k == key::pgdn && t + 1 < file.topic_count) {
        ++t;
        continue;
      }
      if (k == key::pgup && t > 0) {
        --t;
        continue;
      }
      if (k != key::ret) t = 0;  // past either end: the index at topic 0
      break;
    }
  }
}

}  // namespace

void load_help_contexts() {
  std::vector<uint8_t> bytes;
  if (load_help_file(&bytes) != HelpRead::ok) {
    for (uint16_t& entry : help_context_table) entry = 0;
    show_error("Help is NOT available");
    return;
  }
  read_help_contexts(bytes.data(), bytes.size(), help_context_table);
}

void help_manager() {
  if (help_manager_open) {
    signal_error();
    return;
  }
  int cursor_row = 1, cursor_col = 1;
  get_cursor(&cursor_row, &cursor_col);
  std::vector<uint8_t> bytes;
  const HelpRead read = load_help_file(&bytes);
  if (read == HelpRead::cannot_open) {
    show_error("Cannot open help file");
    return;
  }
  HelpFile file;
  if (read == HelpRead::ok && !parse_help_file(bytes.data(), bytes.size(), &file)) {
    show_error("Help file is incompatible with QNB Plus");
    return;
  }
  std::unique_ptr<ScreenBuffer> saved(new (std::nothrow) ScreenBuffer);
  if (read == HelpRead::out_of_memory || !saved) {
    show_error("Out of memory");
    return;
  }
  help_manager_open = true;
  save_screen(saved.get());
  draw_help_frame(format_text("%c Quenby Plus Help Manager %c", 185, 204));
  center_text(12, "Loading Help Manager Topics");
  for (int k = 0; k < k_help_contexts; ++k) help_context_table[k] = file.contexts[k];
  browse_help(file);
  restore_screen(saved.get());
  set_cursor(cursor_row, cursor_col);
  help_manager_open = false;
}
