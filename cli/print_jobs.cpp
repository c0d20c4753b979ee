// print and zip-report: the Print Manager's runs on a list and form named on
// the command line, to a disk file (or standard output) or the printer.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/session.h"
#include "db/db_state.h"
#include "lists/list_file.h"
#include "print/label_render.h"
#include "print/print_manager.h"
#include "print/print_manager_state.h"
#include "print/pdf_job.h"
#include "print/print_state.h"
#include "platform/ascii.h"
#include "shell/messages.h"

namespace {

// A number from 1 to max, as typed; 0 when it is none.
unsigned number_option(const std::string& text, unsigned max) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long n = std::stoul(text);
  return n >= 1 && n <= max ? static_cast<unsigned>(n) : 0;
}

enum class Device { disk, printer, laser, pdf };

struct PrintChoice {
  Device device = Device::disk;
  std::string output;
  unsigned start = 1;
  unsigned copies = 1;
};

int read_print_options(const Job& job, PrintChoice& c) {
  c.output = job.option("output");
  const std::string output = job.option("output");
  const bool pdf_name = output.size() > 4 && ascii_upcased(output.substr(output.size() - 4)) == ".PDF";
  const std::string device = job.option("device", !job.has("output") ? "printer" : pdf_name ? "pdf" : "disk");
  if (device == "disk") c.device = Device::disk;
  else if (device == "pdf") c.device = Device::pdf;
  else if (device == "printer") c.device = Device::printer;
  else if (device == "laser") c.device = Device::laser;
  else return usage_error(job, "unknown device '" + device + "' (pdf, disk, printer or laser)");
  if ((c.device == Device::printer || c.device == Device::laser) && job.has("output"))
    return usage_error(job, "--output is for --device=pdf and disk; the printer port comes from QNB.SET");
  if (c.device == Device::pdf && (c.output.empty() || c.output == "-") && isatty(fileno(job.out)) == 1)
    return usage_error(job, "a PDF goes to a file (--output=FILE) or a pipe, not to the terminal");
  if (job.has("start") && (c.start = number_option(job.option("start"), 65000)) == 0)
    return usage_error(job, "--start takes a list position from 1 to 65000");
  if (job.has("copies") && (c.copies = number_option(job.option("copies"), 999)) == 0)
    return usage_error(job, "--copies takes a number from 1 to 999");
  return k_exit_ok;
}

// The list chosen as the Print Manager chooses it (the remembered name).
int choose_list(const Job& job, const std::string& typed) {
  std::string path;
  int code = k_exit_ok;
  if (!list_path(job, typed, path, code)) return code;
  current_list_name = bare_list_name(path);
  if (!dos_file_exists(path)) return job_error(job, k_exit_failed, "no list " + current_list_name + " in " + db_dir);
  return choose_print_list(true) ? k_exit_ok : k_exit_failed;
}

// Runs the job on the device; the file is put in place only when the run
// finished.
int run_on(const Job& job, const PrintChoice& c, bool report, const char* what) {
  PrintManagerState& pm = print_manager_state;
  pm.copies = c.copies;
  label_run.list_position = c.start;
  if (report && !report_list_sorted()) return k_exit_failed;
  AddressScan scan;
  start_device_runs(scan);
  if (label_run.list_position > label_run.list_count)
    return usage_error(job, "--start is past the end of the list (" + grouped(label_run.list_count) + ")");
  prepare_print_record();
  const unsigned from = label_run.list_position;
  RunEnd end;
  std::string where;
  if (c.device == Device::disk || c.device == Device::pdf) {
    OutputFile out;
    if (!out.open(job, c.output)) return k_exit_failed;
    if (c.device == Device::pdf) {
      DosHandle h = out.handle();
      end = print_labels_pdf_to(
          [](void* context, const unsigned char* bytes, size_t count) {
            const DosHandle handle = *static_cast<DosHandle*>(context);
            return dos_write(handle, bytes, count) == static_cast<long>(count);
          },
          &h);
    } else {
      end = print_to_disk(out.handle(), c.output.empty() ? "-" : c.output, report);
    }
    if (end != RunEnd::finished || batch_errors() > 0 || !out.finish(job)) return k_exit_failed;
    where = out.to_standard_output() ? "standard output" : out.name();
  } else {
    end = print_on_printer(c.device == Device::printer ? OutputDevice::printer : OutputDevice::laser, report);
    if (end != RunEnd::finished || batch_errors() > 0) return k_exit_failed;
    where = c.device == Device::printer ? "the printer" : "the laser printer";
  }
  const unsigned taken = label_run.list_position > from ? label_run.list_position - from : 0;
  job_summary(job, std::string(what) + " " + counted(taken, "list entry", "list entries") + " of " + current_list_name +
                       " to " + where);
  return k_exit_ok;
}

}  // namespace

int run_print(Job& job) {
  PrintChoice c;
  if (const int code = read_print_options(job, c); code != k_exit_ok) return code;
  begin_session(job, "printing");
  int code = open_named_database(job, job.operands[0], DatabaseUse::reads);
  if (code == k_exit_ok) code = choose_list(job, job.operands[1]);
  std::string form;
  if (code == k_exit_ok && form_path(job, job.operands[2], form, code)) {
    current_form_name = form;
    hold_notices(true);
    code = choose_print_form(true) ? run_on(job, c, false, "printed") : k_exit_failed;
    hold_notices(false);
  }
  return end_session(job, code);
}

int run_zip_report(Job& job) {
  PrintChoice c;
  c.output = job.option("output");
  begin_session(job, "reporting");
  int code = open_named_database(job, job.operands[0], DatabaseUse::reads);
  if (code == k_exit_ok) code = choose_list(job, job.operands[1]);
  if (code == k_exit_ok) {
    hold_notices(true);
    code = run_on(job, c, true, "reported");
    hold_notices(false);
  }
  return end_session(job, code);
}
