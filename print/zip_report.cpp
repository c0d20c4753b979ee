#include "print/zip_report.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/address_scan.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "print/label_render.h"
#include "print/print_manager_state.h"
#include "print/printer.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

// The report's own page: one line a row, 60 lines a page, no margins.
constexpr long k_report_page = 60;
constexpr long k_screen_lines = 22;

bool is_printer(OutputDevice d) { return d == OutputDevice::printer || d == OutputDevice::laser; }

// The Zip code field: its nine characters run on into the extension.
constexpr int k_zip_field = 10;

// The next address's zip code and extension; false at the list's end.
// Deleted addresses count with the zip code they still hold; one that
// cannot be read counts as blanks.
bool next_zip(ZipReport& report, unsigned& position, unsigned count, std::array<char, 9>& zip) {
  if (position < 1 || position > count) return false;
  uint16_t at = static_cast<uint16_t>(position);
  const uint16_t n = list_address_at(at, +1);
  if (n == 0) {
    position = count + 1u;
    return false;
  }
  zip.fill(' ');
  if (!report.zips.empty()) {
    if (n < report.zips.size()) zip = report.zips[n];
  } else {
    AddressRecord r;
    if (read_address(r, n)) {
      std::memcpy(zip.data(), r.zip.data(), r.zip.size());
      std::memcpy(zip.data() + r.zip.size(), r.zip_ext.data(), r.zip_ext.size());
    }
  }
  position = at + 1u;
  return true;
}

}  // namespace

std::vector<std::array<char, 9>> read_all_zips() {
  std::vector<std::array<char, 9>> zips;
  AddressScan scan;
  if (!scan.begin()) return zips;
  try {
    zips.resize(scan.limit() == 0 ? 1 : scan.limit());
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::array<char, 9> blank;
  blank.fill(' ');
  std::fill(zips.begin(), zips.end(), blank);
  for (uint32_t n = 1; n < scan.end(); ++n)
    if (scan.at(static_cast<uint16_t>(n))) std::memcpy(zips[n].data(), scan.field(k_zip_field), 9);
  return zips;
}

std::string zip_text(const std::array<char, 9>& zip) {
  std::string text(zip.data(), 5);
  const bool blank_extension = std::all_of(zip.begin() + 5, zip.end(), [](char c) { return c == ' '; });
  if (blank_extension)
    text += "     ";
  else
    text += "-" + std::string(zip.data() + 5, 4);
  return text;
}

// A printer behind a text filter (lp) cannot print the quarter inch at the
// paper's edge, where column 0 lands with the bundled forms' options: its
// report lines start three columns (0.3 inch) in. Disk and screen output,
// and a port that says "raw:", get the report as it always was.
std::string report_margin(const PrintOutput& out) {
  return is_printer(out.device) && printer_text_filtered() ? "   " : "";
}

ZipLine zip_report_line(ZipReport& report) {
  help_context = help_screen::zip_report;
  ZipLine line;
  line.count = 1;
  std::array<char, 9> zip{};
  for (;;) {
    line.list_ended = !next_zip(report, label_run.list_position, label_run.list_count, zip);
    if (line.list_ended) break;
    if (!report.have_previous) {
      report.previous = zip;
      report.have_previous = true;
      continue;
    }
    if (zip != report.previous) break;
    ++line.count;
  }
  // A list whose remaining entries are all holes has no group to tell.
  if (!report.have_previous) {
    line.count = 0;
    return line;
  }
  PrintManagerState& pm = print_manager_state;
  if (printer_trouble_stop(pm.output.device)) {
    line.stopped = true;
    return line;
  }
  output_text(pm.output, report_margin(pm.output) + zip_text(report.previous));
  output_lines(pm.output, format_text(" %5u\n", line.count));
  report.previous = zip;
  report.have_previous = !line.list_ended;
  report.total += line.count;
  return line;
}

RunEnd print_zip_report() {
  PrintManagerState& pm = print_manager_state;
  PrintOutput& out = pm.output;
  const OutputDevice device = out.device;
  const long total = label_run.list_count;
  long done = static_cast<long>(label_run.list_position) - 1;
  ZipReport report;
  report.zips = read_all_zips();

  pm.page_lines = 0;
  if (device != OutputDevice::screen) {
    show_progress_display(total, "zipcodes", "processed");
  } else {
    clear_screen();
    set_cursor(1, 1);
  }
  const std::string margin = report_margin(out);
  if (is_printer(device)) output_lines(out, margin + "  TOVEL QUENBY PLUS\n" + margin + "ZIPCODE FREQUENCY REPORT\n\n");

  while (done < total) {
    if (device == OutputDevice::screen && pm.page_lines > k_screen_lines) {
      show_footer("More output follows - press C to Continue or Q to Quit");
      if (read_choice("CQ") != 'C') return RunEnd::stopped;
      clear_screen();
      set_cursor(1, 1);
      pm.page_lines = 0;
    }
    const ZipLine line = zip_report_line(report);
    if (line.stopped) break;
    if (line.count > 0) ++pm.page_lines;
    done += line.count;
    if (device != OutputDevice::screen) {
      if (pm.page_lines >= k_report_page) {
        if (device != OutputDevice::laser) output_form_feed(out);
        pm.page_lines = 0;
      }
      output_row_end(out);
      if (out.disk_failed) {
        report_disk_full();
        return RunEnd::lost;
      }
      update_progress_display(done, total);
    }
    if (line.list_ended) break;
    if (check_interrupt("print")) return RunEnd::stopped;
  }

  if (device == OutputDevice::screen) {
    output_lines(out, format_text("\nTOTAL:     %5u\n\n\n", report.total));
    show_prompt_line("End of Zipcode Frequency List");
    show_footer("Press any key to continue");
    wait_any_key();
    return RunEnd::finished;
  }
  if (device == OutputDevice::laser && pm.page_lines > 0) output_form_feed(out);
  output_lines(out, "\n" + margin + format_text("TOTAL:     %5u", report.total));
  output_form_feed(out);
  output_finish(out);
  if (out.disk_failed) {
    report_disk_full();
    return RunEnd::lost;
  }
  if (is_printer(device)) {
    const bool delivered = close_printer(out.printer);
    out.printer = nullptr;
    if (!delivered) return RunEnd::lost;
  }
  show_finished_printing(out);
  return RunEnd::finished;
}
