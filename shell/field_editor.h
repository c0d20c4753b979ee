// The field editor of every data-entry screen, and the text helpers on
// blank-padded fixed-width text.
#pragma once

#include <string>

#include "platform/console.h"

constexpr int k_max_fields = 41;

struct FieldSpec {
  int row = 0;
  int col = 0;
  int length = 0;
  int offset = 0;
};

struct FieldTable {
  int field_count = 0;
  FieldSpec field[k_max_fields + 1];  // 1-based
  int total_length = 0;
  int current_field = 1;
  int cursor_offset = 0;
};

// A terminator set: keys in their 8-bit form, as the editor receives them.
using KeySet = std::string;

// A KeyCode in 8-bit form and back (extended keys are 256 minus the scan code).
inline char key_byte(KeyCode k) { return static_cast<char>(k & 0xFF); }
inline KeyCode key_from_byte(unsigned char b) { return b < 128 ? b : static_cast<int>(b) - 256; }

// buffer holds size characters; a field table that reaches past them is
// refused (ESC, nothing edited or drawn).
KeyCode edit_fields(char* buffer, int size, const KeySet& terminators);
void draw_field(int i, const char* buffer, int size);
void draw_fields(const char* buffer, int size);
void show_edit_footer();
int edit_path_line(std::string& target, bool as_directory);

void function_key_set(KeySet& set);
void add_browse_keys(KeySet& set);
void replace_last_key(KeySet& set, KeyCode key);

void fill_blanks(char* buffer, int n);
bool all_blank(const char* buffer, int n);
void upcase_copy(const char* source, char* target, int n);
int parse_number(const char* text, int n);
int last_nonblank(const char* buffer, int n);
