#include "print/align_form.h"

#include "help/help_contexts.h"
#include "print/print_job.h"
#include "print/print_manager.h"
#include "print/print_manager_state.h"
#include "print/print_state.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_max_between = 9;
constexpr int k_max_margin = 75;

// The printer of this visit, opened when needed; false when declined.
bool printer_ready() {
  PrintOutput& out = print_manager_state.output;
  if (out.printer == nullptr) out.printer = open_printer();
  if (out.printer == nullptr) return false;
  out.device = OutputDevice::printer;
  return true;
}

void draw_align_screen() {
  help_context = help_screen::align_form;
  clear_screen();
  draw_box(2, 28, 5, 51);
  center_text(3, "Quenby Plus");
  center_text(4, "ALIGN FORM");
  draw_box(7, 17, 15, 63);
  const char* commands[] = {"Press  A  to align the form on printer    ", "Press  +  to increase space between labels",
                            "Press  -  to decrease space between labels", "Press  >  to increase space in left margin",
                            "Press  <  to decrease space in left margin", "Press  F  to send form feed to printer    ",
                            "Press ESC to end alignment                "};
  int row = 8;
  for (const char* line : commands) center_text(row++, line);
  center_text(19, format_text("FORM: %-8s", current_form_name.c_str()));
  put_text(21, 22, "Number of spaces between labels:");
  put_text(22, 22, "Number of spaces in left margin:");
}

}  // namespace

void print_alignment_pattern() {
  if (!printer_ready()) return;
  PrintManagerState& pm = print_manager_state;
  PrintOutput& out = pm.output;
  const FormSpec& form = current_form;
  print_top_margin();
  std::string line = pm.margin_text;
  for (int c = 0; c < form.forms_across; ++c) {
    if (c > 0) line.append(static_cast<size_t>(form.spaces_between), ' ');
    line.append(static_cast<size_t>(form.spaces_across), 'X');
  }
  for (int r = 0; r < form.lines_per_form; ++r) {
    output_text(out, line);
    output_line_end(out);
  }
  output_empty_lines(out, form.lines_between);
  if (form.lines_per_page > 0) output_form_feed(out);
  output_flush(out);
}

void align_form() {
  PrintManagerState& pm = print_manager_state;
  if (!pm.form_chosen && !choose_print_form(pm.quick)) return;
  FormSpec& form = current_form;
  draw_align_screen();
  bool changed = false;
  for (;;) {
    put_text(21, 56, format_text("%2d", form.spaces_between));
    put_text(22, 56, format_text("%2d", form.left_margin));
    center_text(17, "Enter your command: ");
    set_cursor(17, 50);
    const KeyCode k = read_choice("A+-><F");
    if (k == key::esc) break;
    switch (k) {
      case 'A':
        print_alignment_pattern();
        break;
      case '+':
        if (form.spaces_between < k_max_between) ++form.spaces_between;
        changed = true;
        break;
      case '-':
        if (form.spaces_between > 0) --form.spaces_between;
        changed = true;
        break;
      case '>':
        if (form.left_margin < k_max_margin) ++form.left_margin;
        changed = true;
        // The next pattern shows the new margin: that is what aligning is for.
        build_margin_text();
        break;
      case '<':
        if (form.left_margin > 0) --form.left_margin;
        changed = true;
        build_margin_text();
        break;
      case 'F':
        if (printer_ready()) {
          output_form_feed(pm.output);
          output_flush(pm.output);
        }
        break;
      default:
        break;
    }
  }
  if (!changed) return;
  build_margin_text();
  if (ask_yes_no("You have changed the form specifications", "Do you want to save the new specifications (N/y)?",
                 "NY") != 'Y')
    return;
  show_status("Saving changes made to form ...");
  form.size_text[k_size_field[1].offset] = static_cast<char>('0' + form.spaces_between);
  write_size_number(form, 5, form.left_margin);
  save_form();
  show_status("");
}
