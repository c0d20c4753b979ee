#include "shell/file_names.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "help/help_contexts.h"
#include "platform/ascii.h"
#include "platform/dos_file.h"
#include "shell/field_editor.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_name_width = 8;
constexpr int k_max_entries = 140;
constexpr int k_per_row = 7;

struct PickEntry {
  char name[k_name_width + 1];
  int row;
  int col;
  const PickExtra* extra;  // offered from elsewhere, or nullptr
};

void place_entry(PickEntry& e, int index) {
  e.row = 5 + index / k_per_row;
  e.col = 6 + (index % k_per_row) * 10;
}


std::string up_to_first_dot(const std::string& s) { return s.substr(0, s.find('.')); }

bool has_drive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

const char* none_found_message(const std::string& extension) {
  const std::string ext = ascii_upcased(extension);
  if (ext == ".LST") return "No LISTS found";
  if (ext == ".FRM") return "No FORMS found";
  if (ext == ".CMD") return "No MACROS found";
  if (ext == ".QN1") return "No DATABASE files found";
  return "No IMPORT files found";
}

// One 8-character field at (row, col), edited until RETURN or ESC. The
// buffer keeps what was typed, so a second call continues from it.
KeyCode edit_name_field(int row, int col, char* buffer) {
  FieldTable& t = field_table;
  t.field_count = 1;
  t.field[1] = FieldSpec{row, col, k_name_width, 0};
  t.total_length = k_name_width;
  t.current_field = 1;
  t.cursor_offset = 0;
  draw_fields(buffer, k_name_width);
  return edit_fields(buffer, k_name_width, KeySet(1, key_byte(key::ret)));
}

int column_for(const std::string& prompt) { return (77 - static_cast<int>(prompt.size())) / 2; }

int ask_new_file_name(const std::string& directory, std::string& target, const std::string& extension, int row,
                      const std::string& prompt, const RefuseName& refuse) {
  const int c = column_for(prompt);
  put_text(row, c, "Enter");
  put_text(row, c + 5, prompt);
  char buffer[k_name_width];
  fill_blanks(buffer, k_name_width);
  for (;;) {
    if (edit_name_field(row, c + 5 + static_cast<int>(prompt.size()), buffer) == key::esc) return 0;
    // A leading blank leaves no name: only the extension would be created,
    // a hidden file that no picker shows.
    if (buffer[0] == ' ') return 0;
    const std::string typed(buffer, k_name_width);
    const std::string path = ascii_upcased(directory + typed.substr(0, typed.find(' ')) + extension);
    if (refuse && refuse(path)) continue;
    if (!dos_file_exists(path)) {
      target = path;
      return 1;
    }
    // A macro must not depend on what the directory holds, so it replaces.
    // The old file stays until the new one is complete and takes its place.
    if (macro_active()) {
      target = path;
      return 1;
    }
    signal_error();
    if (ask_yes_no(format_text("File %s already exists", up_to_first_dot(path).c_str()),
                   "Do you want to overwrite it (N/y)?", "NY") == 'Y') {
      target = path;
      return 1;
    }
  }
}

// Fills the table with the names the filter lets through; returns the
// number taken, and whether matching files were left over.
int gather_names(const std::string& directory, const std::string& extension, FileFilter filter,
                 const std::vector<PickExtra>* extras, PickEntry* entries, bool* left_over) {
  std::vector<std::string> names;
  int count = 0;
  *left_over = false;
  dos_find_files(directory + "*" + extension, &names);
  for (const std::string& name : names) {
    if (filter != nullptr && !filter(directory + name)) continue;
    if (count == k_max_entries) {
      *left_over = true;
      break;
    }
    PickEntry& e = entries[count];
    const std::string base = up_to_first_dot(name).substr(0, k_name_width);
    std::memcpy(e.name, base.c_str(), base.size() + 1);
    e.extra = nullptr;
    place_entry(e, count);
    ++count;
  }
  if (!extras) return count;
  const int own = count;
  for (const PickExtra& x : *extras) {
    bool shadowed = x.name.empty() || x.name.size() > static_cast<size_t>(k_name_width);
    for (int i = 0; i < own && !shadowed; ++i) shadowed = x.name == entries[i].name;
    if (shadowed) continue;
    if (count == k_max_entries) {
      *left_over = true;
      break;
    }
    PickEntry& e = entries[count];
    std::memcpy(e.name, x.name.c_str(), x.name.size() + 1);
    e.extra = &x;
    place_entry(e, count);
    ++count;
  }
  return count;
}

// The next entry after current (wrapping) whose name starts with letter;
// current itself when only it does; -1 when none does.
int entry_starting_with(const PickEntry* entries, int count, int current, char letter) {
  for (int step = 1; step <= count; ++step) {
    const int i = (current + step) % count;
    if (entries[i].name[0] == letter) return i;
  }
  return -1;
}

// Returns the chosen entry, or -1 for ESC.
int choose_by_cursor(const PickEntry* entries, int count, const std::string& extension) {
  if (ascii_upcased(extension) == ".FRM") help_context = help_screen::form_picker;
  show_footer("Press F10 for HELP");
  int current = 0;
  for (;;) {
    const PickEntry& e = entries[current];
    recolour(e.row, e.col, reverse_attr, 9);
    set_cursor(e.row, e.col);
    KeyCode k = read_key();
    recolour(e.row, e.col, normal_attr, 9);
    switch (k) {
      case key::right:
      case ' ':
        current = (current + 1) % count;
        break;
      case key::left:
        current = (current + count - 1) % count;
        break;
      case key::down:
        if (current + k_per_row < count) current += k_per_row;
        break;
      case key::up:
        if (current >= k_per_row) current -= k_per_row;
        break;
      case key::home:
        current = 0;
        break;
      case key::end:
        current = count - 1;
        break;
      case key::f10:
        open_help();
        break;
      case key::ret:
        return current;
      case key::esc:
        return -1;
      default: {
        k = ascii_upcase(k);
        const int found = k > 0 && k < 256 ? entry_starting_with(entries, count, current, static_cast<char>(k)) : -1;
        if (found < 0) {
          signal_error();
        } else {
          current = found;
        }
        break;
      }
    }
  }
}

}  // namespace

int ask_file_name(const std::string& directory, std::string& target, const std::string& extension, int mode, int row,
                  const std::string& prompt, FileFilter filter, const RefuseName& refuse,
                  const std::vector<PickExtra>* extras) {
  if (mode == k_pick_existing) return pick_file(directory, extension, target, prompt, filter, extras);
  return ask_new_file_name(directory, target, extension, row, prompt, refuse);
}

int pick_file(const std::string& directory, const std::string& extension, std::string& target,
              const std::string& prompt, FileFilter filter, const std::vector<PickExtra>* extras) {
  clear_screen();
  const int c = column_for(prompt);
  put_text(1, c, "Select");
  put_text(1, c + 6, prompt);
  center_text(2, macro_active() ? "Enter name of file: " : "Use CURSOR keys and press RETURN to select");
  center_text(3, "Press ESC to return to menu");

  std::unique_ptr<PickEntry[]> entries(new (std::nothrow) PickEntry[k_max_entries]);
  if (!entries) {
    show_error("Out of memory");
    return 0;
  }
  show_status("Locating appropriate file names ...");
  bool left_over = false;
  const int count = gather_names(directory, extension, filter, extras, entries.get(), &left_over);
  show_status("");
  if (left_over) show_error("Too many files");
  if (count == 0) {
    show_error(none_found_message(extension));
    return 0;
  }
  bool marked = false;
  for (int i = 0; i < count; ++i) {
    put_text(entries[i].row, entries[i].col, entries[i].name);
    if (entries[i].extra) {
      put_text(entries[i].row, entries[i].col + static_cast<int>(std::strlen(entries[i].name)), "*");
      marked = true;
    }
  }
  if (marked) center_text(23, "* bundled with the program; a changed one is saved here");

  if (macro_active()) {
    // A macro types the name, so it does not depend on the directory's order.
    const bool modified = entry_modified;
    char buffer[k_name_width];
    fill_blanks(buffer, k_name_width);
    const KeyCode k = edit_name_field(2, 50, buffer);
    entry_modified = modified;
    if (k == key::esc || all_blank(buffer, k_name_width)) return 0;
    std::string typed(buffer, k_name_width);
    typed.erase(typed.find_last_not_of(' ') + 1);
    target = directory + ascii_upcased(typed + extension);
    // A typed name that only an extra has means that one.
    if (extras && !dos_file_exists(target))
      for (const PickExtra& x : *extras)
        if (x.name == ascii_upcased(typed)) target = x.path;
    return 1;
  }

  const int chosen = choose_by_cursor(entries.get(), count, extension);
  if (chosen < 0) return 0;
  target = entries[chosen].extra ? entries[chosen].extra->path : directory + entries[chosen].name + extension;
  return 1;
}

void erase_file(const std::string& path) {
  const std::string shown = up_to_first_dot(has_drive(path) ? path.substr(2) : path);
  if (ask_yes_no(format_text("You are about to erase %s", shown.c_str()), "Do you want to continue (N/y)?", "NY") !=
      'Y') {
    show_info(format_text("%s has NOT been erased", up_to_first_dot(path).c_str()));
    return;
  }
  if (!dos_delete(path)) {
    show_error("Cannot erase file");
    return;
  }
  show_info(format_text("%s has been erased", path.c_str()));
}
