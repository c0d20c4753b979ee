// Label forms: the FormSpec record, its ".FRM" file codec, and choosing,
// loading and saving a form.
//
// File: mark 20, lock, 40 description characters, the 14 size
// characters as typed (1+1+2+2+2+2+2+2), then H rows of W layout characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr size_t k_form_header_size = 56;
constexpr int k_description_width = 40;
constexpr int k_size_chars = 14;
constexpr long k_max_row_buffer = 32000;

struct FormSpec {
  std::string name;                       // file base name, not stored in the file
  char description[k_description_width];  // blank-padded
  // The eight numbers as typed: across, between (one character each), then
  // six of two characters: spaces across, lines between, lines per form,
  // left margin, lines per page, top margin.
  char size_text[k_size_chars];
  int forms_across = 0;
  int spaces_between = 0;
  int spaces_across = 0;  // W
  int lines_between = 0;
  int lines_per_form = 0;  // H
  int left_margin = 0;
  int lines_per_page = 0;
  int top_margin = 0;
  uint8_t lock = 0;
  std::unique_ptr<char[]> layout;  // H x W, row after row
};

// Offsets and widths of the eight numbers inside size_text.
struct SizeField {
  int offset;
  int width;
};
constexpr SizeField k_size_field[8] = {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};

// A number field: leading blanks, then digits up to the first other
// character. A minus sign is not a digit, so "-5" reads as 0.
int read_size_number(const char* text, int width);
// Sets the eight numbers from size_text.
void convert_size_numbers(FormSpec& form);
// Two digits with a leading zero (what the program writes when it makes a value).
void write_size_number(FormSpec& form, int field, int value);

// (H + 1) x across x (W + between + 2) in 32 bits: the Print Manager's row buffer.
long form_row_buffer_size(const FormSpec& form);

enum class FormRead { ok, not_compatible, damaged, no_memory };
// Decodes a form file's bytes; never reads past size. A layout that does not
// fit the file, or numbers no Form Manager could have saved, are damaged.
FormRead decode_form(const uint8_t* bytes, size_t size, FormSpec* form);
// The file's bytes: 56 + H x W.
std::string encode_form(const FormSpec& form);

// An empty form: blanks everywhere, lock 0, no layout.
void clear_form(FormSpec& form);
// A new layout of H x W filled with spaces; false when memory runs out.
bool allocate_layout(FormSpec& form);

// Loads a form into current_form. preset: a file name to open directly, or
// "" to ask with the picker; verb fills " the FORM you wish to %s:". With
// confirm the description is shown for a yes/no. False on ESC or no memory.
bool select_form(const std::string& preset, const char* verb, bool confirm);
// Writes current_form over its file (name + ".FRM") and says "Form saved".
bool save_form();
// Frees the loaded layout.
void free_form();
