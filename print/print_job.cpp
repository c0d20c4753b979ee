#include "print/print_job.h"

#include <algorithm>
#include <cstring>

#include "print/label_render.h"
#include "print/print_manager_state.h"
#include "print/print_state.h"
#include "print/printer.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"

namespace {

constexpr int k_screen_page = 23;
constexpr const char* k_more_output = "More output follows - press C to Continue or Q to Quit";

bool is_printer(OutputDevice d) { return d == OutputDevice::printer || d == OutputDevice::laser; }

bool row_blank(const char* row, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (row[i] != ' ') return false;
  return true;
}

// Writes one label line: on the screen a line of 80 or more is cut to 80 and
// left to the screen's own wrap; elsewhere it gets the margin and a line end.
void print_line(PrintOutput& out, const char* line, size_t length) {
  if (out.device == OutputDevice::screen) {
    if (length >= 80) {
      output_text(out, line, 80);
    } else {
      output_text(out, line, length);
      output_line_end(out);
    }
    return;
  }
  output_text(out, print_manager_state.margin_text);
  output_text(out, line, length);
  output_line_end(out);
}

}  // namespace

void print_top_margin() { output_empty_lines(print_manager_state.output, std::max(current_form.top_margin, 0)); }

void show_progress_display(long total, const char* what, const char* action) {
  clear_screen();
  put_text(10, 10, format_text("Print status:  %8ld out of %8ld %s %s", 0L, total, what, action));
  put_text(12, 11, "| 0%     | 20%     | 40%     | 60%     | 80%     | 100%");
}

void update_progress_display(long done, long total) {
  put_text(10, 25, format_text("%8ld", std::min(done, total)));
  show_progress(11, 11, static_cast<unsigned long>(std::min(done, total)), static_cast<unsigned long>(total));
  report_progress(static_cast<unsigned long>(std::min(done, total)), static_cast<unsigned long>(total));
}

bool print_label_row(const char* row) {
  PrintManagerState& pm = print_manager_state;
  const FormSpec& form = current_form;
  const size_t width = static_cast<size_t>(form.spaces_across);
  const size_t between = static_cast<size_t>(std::max(form.spaces_between, 0));
  const size_t across = static_cast<size_t>(form.forms_across);
  const size_t length = across * width + (across - 1) * between;
  char* line = pm.line_buffer.get();
  for (int r = 0; r < form.lines_per_form; ++r) {
    std::memset(line, ' ', pm.line_size);
    for (size_t c = 0; c < across; ++c)
      std::memcpy(line + c * (width + between), row + (static_cast<size_t>(r) + c * form.lines_per_form) * width,
                  width);
    if (printer_trouble_stop(pm.output.device)) return false;
    print_line(pm.output, line, length);
  }
  output_empty_lines(pm.output, std::max(form.lines_between, 0));
  return true;
}

RunEnd print_labels() {
  PrintManagerState& pm = print_manager_state;
  PrintOutput& out = pm.output;
  const FormSpec& form = current_form;
  const OutputDevice device = out.device;
  const bool progress = device != OutputDevice::screen && (!pm.quick || pm.copies > 1);
  const long list_size = pm.quick ? 1 : label_run.list_count;
  const long total = list_size * static_cast<long>(pm.copies);
  long done = (static_cast<long>(label_run.list_position) - 1) * static_cast<long>(pm.copies);
  const long lines_per_row = form.lines_per_form + std::max(form.lines_between, 0);
  const long top_margin = std::max(form.top_margin, 0);

  pm.page_lines = 0;
  if (is_printer(device)) {
    print_top_margin();
    pm.page_lines = top_margin;
  }
  if (progress) {
    show_progress_display(total, "addresses", "printed");
  } else {
    clear_screen();
    set_cursor(1, 1);
  }

  char* row = pm.row_buffer.get();
  const size_t rendered = label_row_bytes(form);
  while (done < total) {
    if (device == OutputDevice::screen && pm.page_lines > k_screen_page - lines_per_row) {
      show_footer(k_more_output);
      if (read_choice("CQ") != 'C') return RunEnd::stopped;
      clear_screen();
      set_cursor(1, 1);
      pm.page_lines = 0;
    }
    render_label_row(row, pm.quick ? pm.quick_number : 0);
    if (!pm.quick && label_run.list_position > label_run.list_count && row_blank(row, rendered)) break;
    if (!print_label_row(row)) break;
    pm.page_lines += lines_per_row;
    if (device != OutputDevice::screen) {
      if (form.lines_per_page > 0 && pm.page_lines >= form.lines_per_page) {
        if (device != OutputDevice::laser) output_form_feed(out);
        print_top_margin();
        pm.page_lines = top_margin;
      }
      output_row_end(out);
      if (out.disk_failed) {
        report_disk_full();
        return RunEnd::lost;
      }
    }
    done += form.forms_across;
    if (progress) update_progress_display(done, total);
    if (check_interrupt("print")) return RunEnd::stopped;
  }

  if (device == OutputDevice::screen) {
    show_prompt_line("End of List");
    show_footer("Press any key to continue");
    wait_any_key();
    return RunEnd::finished;
  }
  if (device == OutputDevice::laser && form.lines_per_page > 0 && pm.page_lines > 0) output_form_feed(out);
  output_finish(out);
  if (out.disk_failed) {
    report_disk_full();
    return RunEnd::lost;
  }
  // A print command that failed has said so in its own box: the labels are
  // not printed, whatever the run did.
  if (is_printer(device)) {
    const bool delivered = close_printer(out.printer);
    out.printer = nullptr;
    if (!delivered) return RunEnd::lost;
  }
  show_finished_printing(out);
  return RunEnd::finished;
}
