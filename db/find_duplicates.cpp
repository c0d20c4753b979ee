#include "db/find_duplicates.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/duplicate_groups.h"
#include "db/duplicate_scan.h"
#include "db/merge_addresses.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* k_title = "FIND DUPLICATE ADDRESSES";
constexpr int k_first_line_row = 6;
constexpr int k_label_col = 3;
constexpr int k_kept_col = 17;
constexpr int k_other_col = 49;
constexpr int k_value_width = 30;

// A line of the group screen: the fields it shows, taken over together.
struct GroupLine {
  const char* label;
  int first_field;
  int last_field;
};

constexpr GroupLine k_lines[] = {
    {"Title", 1, 1},        {"First name", 2, 2},  {"Middle", 3, 3},       {"Last name", 4, 4},
    {"Street 1", 5, 5},     {"Street 2", 6, 6},    {"Street 3", 7, 7},     {"City", 8, 8},
    {"State", 9, 9},        {"Zip code", 10, 11},  {"Phone", 12, 14},      {"List ind.", 15, 18},
    {"Comment 1", 19, 19},  {"Comment 2", 20, 20}, {"Comment 3", 21, 21},
};
constexpr int k_line_count = static_cast<int>(std::size(k_lines));

// What a line shows of a form: its fields, one blank apart (the zip code
// with a hyphen before its extension).
std::string line_text(const AddressForm& form, const GroupLine& line) {
  std::string text;
  for (int f = line.first_field; f <= line.last_field; ++f) {
    const AddressField& field = k_address_field[f];
    std::string part(form.data() + field.offset, static_cast<size_t>(field.width));
    if (f > line.first_field) {
      const bool ext = f == 11;
      if (ext && part.find_first_not_of(' ') == std::string::npos) break;
      text += ext ? "-" : " ";
    }
    text += part;
  }
  text.resize(k_value_width, ' ');
  return text;
}

bool line_differs(const AddressForm& a, const AddressForm& b, const GroupLine& line) {
  const AddressField& first = k_address_field[line.first_field];
  const AddressField& last = k_address_field[line.last_field];
  const int begin = first.offset;
  const int end = last.offset + last.width;
  return std::memcmp(a.data() + begin, b.data() + begin, static_cast<size_t>(end - begin)) != 0;
}

void take_line(AddressForm& to, const AddressForm& from, const GroupLine& line) {
  const int begin = k_address_field[line.first_field].offset;
  const int end = k_address_field[line.last_field].offset + k_address_field[line.last_field].width;
  std::memcpy(to.data() + begin, from.data() + begin, static_cast<size_t>(end - begin));
}

// The screen's state while one group is shown.
struct GroupView {
  std::vector<uint16_t> members;  // present addresses of the group
  uint16_t kept = 0;
  AddressForm kept_form{};        // with the lines taken from others
  size_t other = 0;               // index into members, never the kept one
  int line = 0;
};

std::vector<uint16_t> others_of(const GroupView& v) {
  std::vector<uint16_t> others;
  for (const uint16_t n : v.members)
    if (n != v.kept) others.push_back(n);
  return others;
}

// The view of a group on its first two present addresses; false (and v
// unchanged) when fewer than two are left.
bool start_view(const AddressGroup& group, GroupView& v) {
  GroupView fresh;
  for (const uint16_t n : group) {
    AddressForm form;
    fetch_address(n, form);
    if (n < control_record.next_address_number && current_record.status != k_status_deleted) fresh.members.push_back(n);
  }
  if (fresh.members.size() < 2) return false;
  fresh.kept = fresh.members[0];
  fetch_address(fresh.kept, fresh.kept_form);
  fresh.other = 1;
  v = fresh;
  return true;
}

void draw_legend() {
  put_text(22, 3, "\x18\x19 = Choose line   T = Take line from other    K = Keep other instead");
  put_text(23, 3, "F3 = Next other     F4 = Previous other      PgDn/PgUp = Next/previous group");
  put_text(24, 3, "END = Merge group   F9 = Undo last merge     F10 = Help     ESC = Quit");
}

void draw_view(const GroupView& v, size_t group, size_t groups, bool households) {
  help_context = help_screen::find_duplicates;
  draw_frame(1, 0, 21, 79, k_title);
  draw_legend();
  AddressForm other_form;
  fetch_address(v.members[v.other], other_form);
  const auto others = static_cast<unsigned>(v.members.size() - 1);
  unsigned other_index = 1;
  for (size_t i = 0; i < v.other; ++i)
    if (v.members[i] != v.kept) ++other_index;
  put_text(5, k_label_col,
           format_text("%s %u of %u", households ? "Door" : "Group", static_cast<unsigned>(group + 1),
                       static_cast<unsigned>(groups)));
  put_text(5, k_kept_col, format_text("Keep #%u", static_cast<unsigned>(v.kept)));
  put_text(5, k_other_col,
           format_text("Other #%u (%u of %u)", static_cast<unsigned>(v.members[v.other]), other_index, others));
  for (int i = 0; i < k_line_count; ++i) {
    const int row = k_first_line_row + i;
    const GroupLine& line = k_lines[i];
    const bool differs = line_differs(v.kept_form, other_form, line);
    put_text(row, 2, differs ? "*" : " ");
    put_text(row, k_label_col, line.label);
    put_text(row, k_kept_col, line_text(v.kept_form, line));
    put_text(row, k_other_col, line_text(other_form, line));
    if (differs) recolour(row, k_other_col, entry_attr, k_value_width);
  }
  recolour(k_first_line_row + v.line, k_label_col, reverse_attr, 12);
  set_cursor(k_first_line_row + v.line, k_label_col);
}

bool refused_read_only() {
  if (db_access_mode != AccessMode::read_only) return false;
  show_error("Database has read only access");
  return true;
}

// Reads every key; false when the user stopped the scan or it could not run.
bool scan_keys(std::vector<DuplicateKey>& keys) {
  draw_frame(1, 0, 21, 79, k_title);
  const uint16_t total = static_cast<uint16_t>(control_record.next_address_number - 1);
  auto show_count = [](uint16_t done, uint16_t all) {
    // Above the rows of a message box, so the count shows while ESC asks.
    center_text(7, format_text("Reading address %5u of %5u", static_cast<unsigned>(done), static_cast<unsigned>(all)));
    show_progress(8, 16, done, all == 0 ? 1 : all);
  };
  show_count(0, total);
  auto progress = [&](uint16_t done, uint16_t all) {
    show_count(done, all);
    return check_interrupt("search");
  };
  const KeyScan r = read_duplicate_keys(keys, progress);
  if (r == KeyScan::out_of_memory) show_error("Out of memory");
  return r == KeyScan::read;
}

}  // namespace

void find_duplicate_addresses() {
  help_context = help_screen::find_duplicates;
  if (!db_open) {
    show_error("No database open");
    return;
  }
  read_control_record();
  if (control_record.next_address_number <= 1) {
    show_error("No addresses in database");
    return;
  }
  const KeyCode kind = ask_yes_no("Which addresses do you want to find?", "Same person (P) or same household (H)", "PH");
  if (kind == key::esc) return;
  const bool households = kind == 'H';

  std::vector<DuplicateKey> keys;
  if (!scan_keys(keys)) return;
  const std::vector<AddressGroup> groups = households ? household_groups(keys) : person_groups(keys);
  keys = {};
  if (groups.empty()) {
    show_info(households ? "No households of several people found" : "No duplicate addresses found");
    return;
  }

  bool changed = false;
  DatabaseSnapshot snapshot;
  bool changed_before_merge = false;
  size_t merged_group = 0;
  size_t g = 0;
  GroupView view;
  // Every group merged or emptied: only Undo and leaving are left.
  bool none_left = false;
  // The first group from `from` on (step +1) or back (step -1) that still
  // has two present addresses.
  auto open_group = [&](size_t from, int step) {
    for (long i = static_cast<long>(from); i >= 0 && i < static_cast<long>(groups.size()); i += step) {
      if (start_view(groups[static_cast<size_t>(i)], view)) {
        g = static_cast<size_t>(i);
        return true;
      }
    }
    return false;
  };
  const char* no_more = households ? "No more households" : "No more duplicate addresses";
  if (!open_group(0, 1)) {
    show_info(households ? "No households of several people found" : "No duplicate addresses found");
    return;
  }

  for (;;) {
    if (none_left) {
      help_context = help_screen::find_duplicates;
      draw_frame(1, 0, 21, 79, k_title);
      center_text(11, no_more);
      put_text(24, 3, "F9 = Undo last merge    F10 = Help    ESC = Quit");
    } else {
      draw_view(view, g, groups.size(), households);
    }
    const KeyCode k = read_key();
    const bool group_key = k != key::f9 && k != key::f10 && k != key::esc;
    if (none_left && group_key) {
      signal_error();
      continue;
    }
    switch (k) {
      case key::up: view.line = (view.line + k_line_count - 1) % k_line_count; break;
      case key::down: view.line = (view.line + 1) % k_line_count; break;
      case key::f3:
      case key::f4: {
        const size_t count = view.members.size();
        do {
          view.other = (view.other + (k == key::f3 ? 1 : count - 1)) % count;
        } while (view.members[view.other] == view.kept);
        break;
      }
      case 'T':
      case 't': {
        AddressForm other_form;
        fetch_address(view.members[view.other], other_form);
        take_line(view.kept_form, other_form, k_lines[view.line]);
        break;
      }
      case 'K':
      case 'k': {
        // The other becomes the one kept, as it is stored: what was taken
        // into the old one is dropped.
        const uint16_t old = view.kept;
        view.kept = view.members[view.other];
        view.other = static_cast<size_t>(std::find(view.members.begin(), view.members.end(), old) - view.members.begin());
        fetch_address(view.kept, view.kept_form);
        break;
      }
      case key::pgdn:
        if (!open_group(g + 1, 1)) show_info(no_more);
        break;
      case key::pgup:
        if (g == 0 || !open_group(g - 1, -1)) show_info("This is the first group");
        break;
      case key::end: {
        if (refused_read_only()) break;
        const KeyCode answer =
            ask_yes_no(format_text("You are about to merge %u addresses into address #%u",
                                   static_cast<unsigned>(view.members.size()), static_cast<unsigned>(view.kept)),
                       "Do you want to continue (N/y)?", "NY");
        if (answer != 'Y') {
          show_info("Addresses NOT merged");
          break;
        }
        if (!take_database_snapshot(snapshot)) {
          show_error("Out of memory");
          break;
        }
        changed_before_merge = changed;
        const MergeResult r = merge_addresses(view.kept, view.kept_form, others_of(view));
        if (r != MergeResult::merged) {
          const bool restored = restore_database_snapshot(snapshot);
          snapshot = DatabaseSnapshot{};
          if (!restored || r == MergeResult::disk_full) {
            report_disk_full();
          } else {
            show_info("Addresses NOT merged");
          }
          if (!open_group(g, 1) && !open_group(0, 1)) none_left = true;
          break;
        }
        changed = true;
        merged_group = g;
        show_info("Addresses merged");
        if (!open_group(g + 1, 1)) {
          show_info(no_more);
          if (!open_group(0, 1)) none_left = true;
        }
        break;
      }
      case key::f9:
        if (refused_read_only()) break;
        if (!snapshot.held) {
          show_error("Nothing to UNDO");
          break;
        }
        if (!restore_database_snapshot(snapshot)) report_disk_full();
        snapshot = DatabaseSnapshot{};
        changed = changed_before_merge;
        show_info("Previous merge undone");
        none_left = !open_group(merged_group, 1) && !open_group(0, 1);
        break;
      case key::f10: open_help(); break;
      case key::esc:
        if (changed) commit_database();
        return;
      default: signal_error(); break;
    }
  }
}
