#include "print/pdf_job.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "print/print_manager_state.h"
#include "print/print_state.h"
#include "print/printer.h"
#include "print/stock_form.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"

namespace {

bool block_blank(const char* block, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (block[i] != ' ') return false;
  return true;
}

bool replace_file_sink(void* context, const unsigned char* bytes, size_t count) {
  return static_cast<ReplaceFile*>(context)->write(bytes, count);
}

bool stdio_sink(void* context, const unsigned char* bytes, size_t count) {
  return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(context)) == count;
}

struct ScreenProgress {
  bool shown = false;
  bool stopped = false;
};

bool screen_row_hook(void* context, long done, long total) {
  auto* p = static_cast<ScreenProgress*>(context);
  if (p->shown) update_progress_display(done, total);
  if (check_interrupt("print")) {
    p->stopped = true;
    return false;
  }
  return true;
}

// The layout of current_form, or false after its message box.
bool current_layout(PdfPageLayout* layout) {
  std::string message;
  if (current_form_stock_state == FormStock::damaged) {
    show_error("The label stock file of this form is damaged");
    return false;
  }
  const LabelStock* stock = current_form_stock_state == FormStock::found ? &current_form_stock : nullptr;
  if (!pdf_layout_for(current_form, stock, layout, &message)) {
    show_error(message);
    return false;
  }
  return true;
}

// The run into sink with the progress display and the ESC check.
RunEnd run_with_screen(const PdfPageLayout& layout, PdfSink sink, void* context) {
  PrintManagerState& pm = print_manager_state;
  ScreenProgress progress;
  progress.shown = !pm.quick || pm.copies > 1;
  const long list_size = pm.quick ? 1 : label_run.list_count;
  if (progress.shown)
    show_progress_display(list_size * static_cast<long>(pm.copies), "addresses", "printed");
  else
    clear_screen();
  std::string message;
  const PdfRun r = draw_label_run_pdf(current_form, layout, label_run, pm.quick ? pm.quick_number : 0, sink, context,
                                      screen_row_hook, &progress, &message);
  switch (r) {
    case PdfRun::finished: return RunEnd::finished;
    case PdfRun::stopped: return RunEnd::stopped;
    case PdfRun::refused: show_error(message); return RunEnd::stopped;
    case PdfRun::failed: report_disk_full(); return RunEnd::lost;
  }
  return RunEnd::lost;
}

}  // namespace

bool pdf_layout_for(const FormSpec& form, const LabelStock* stock, PdfPageLayout* layout, std::string* message) {
  if (!stock) {
    *layout = pdf_layout_for_form(form);
    return true;
  }
  return pdf_layout_for_stock(*stock, layout, message);
}

PdfRun draw_label_run_pdf(const FormSpec& form, const PdfPageLayout& layout, LabelRun& run, uint16_t quick_number,
                          PdfSink sink, void* sink_context, PdfRowHook hook, void* hook_context,
                          std::string* message) {
  LabelPdf pdf;
  if (!pdf.begin(form, layout, sink, sink_context, message)) return PdfRun::refused;
  const size_t block_size = static_cast<size_t>(form.lines_per_form) * static_cast<size_t>(form.spaces_across);
  const size_t row_size = label_row_bytes(form);
  // All memory of the run is taken here; the loop allocates nothing.
  std::unique_ptr<char[]> row(new (std::nothrow) char[row_size]);
  if (!row) {
    *message = "Out of memory";
    return PdfRun::refused;
  }
  const bool quick = quick_number != 0;
  const long total = (quick ? 1L : static_cast<long>(run.list_count)) * static_cast<long>(run.copies);
  long done = (static_cast<long>(run.list_position) - 1) * static_cast<long>(run.copies);
  while (done < total) {
    render_label_row(form, run, row.get(), quick_number);
    if (!quick && run.list_position > run.list_count && block_blank(row.get(), row_size)) break;
    for (int c = 0; c < form.forms_across; ++c) {
      const char* block = row.get() + static_cast<size_t>(c) * block_size;
      const bool ok = block_blank(block, block_size) ? pdf.skip_label() : pdf.add_label(block);
      if (!ok) {
        pdf.finish(message);
        return PdfRun::failed;
      }
    }
    done += form.forms_across;
    if (hook && !hook(hook_context, std::min(done, total), total)) return PdfRun::stopped;
  }
  if (!pdf.finish(message)) return PdfRun::failed;
  return PdfRun::finished;
}

bool load_form_for_pdf(const std::string& dos_path, FormSpec* form, LabelStock* stock, bool* has_stock,
                       std::string* message) {
  const DosHandle h = dos_open(dos_path, DosMode::read);
  if (h == k_no_handle) {
    *message = "Cannot open this form";
    return false;
  }
  std::vector<uint8_t> bytes(k_form_header_size + 99 * 99);
  const long got = dos_read(h, bytes.data(), bytes.size());
  dos_close(h);
  const FormRead r = decode_form(bytes.data(), got > 0 ? static_cast<size_t>(got) : 0, form);
  if (r != FormRead::ok) {
    *message = r == FormRead::no_memory ? "Out of memory"
               : r == FormRead::damaged ? "Cannot open this form"
                                        : "Form is not compatible with QNB Plus";
    return false;
  }
  const size_t slash = dos_path.find_last_of("\\/:");
  form->name = dos_path.substr(slash == std::string::npos ? 0 : slash + 1);
  form->name = form->name.substr(0, form->name.find('.'));
  bool damaged = false;
  *has_stock = load_form_stock(dos_path, stock, &damaged);
  if (damaged) {
    *message = "The label stock file of this form is damaged";
    return false;
  }
  return true;
}

bool print_labels_to_pdf_file(const FormSpec& form, const LabelStock* stock, LabelRun& run,
                              const std::string& dos_path, std::string* message) {
  PdfPageLayout layout;
  if (!pdf_layout_for(form, stock, &layout, message)) return false;
  ReplaceFile file;
  if (!file.begin(dos_path)) {
    *message = "Cannot create disk file";
    return false;
  }
  if (draw_label_run_pdf(form, layout, run, 0, replace_file_sink, &file, nullptr, nullptr, message) !=
      PdfRun::finished)
    return false;
  if (!file.commit()) {
    *message = "Disk is full";
    return false;
  }
  return true;
}

RunEnd print_labels_pdf_to(PdfSink sink, void* context) {
  PdfPageLayout layout;
  if (!current_layout(&layout)) return RunEnd::stopped;
  return run_with_screen(layout, sink, context);
}

RunEnd print_labels_pdf_file(const std::string& dos_path) {
  PdfPageLayout layout;
  if (!current_layout(&layout)) return RunEnd::stopped;
  ReplaceFile file;
  if (!file.begin(dos_path)) {
    show_error("Cannot create disk file");
    return RunEnd::stopped;
  }
  // A PDF that is not finished is not kept, so a run that does not finish
  // has printed nothing: the next one starts where this one did.
  const LabelRun before = label_run;
  const RunEnd end = run_with_screen(layout, replace_file_sink, &file);
  if (end != RunEnd::finished) {
    label_run = before;
    return end;
  }
  if (!file.commit()) {
    label_run = before;
    report_disk_full();
    return RunEnd::lost;
  }
  show_info("Finished printing");
  return RunEnd::finished;
}

RunEnd print_labels_pdf_printer() {
  PdfPageLayout layout;
  if (!current_layout(&layout)) return RunEnd::stopped;
  // The PDF is made whole before the printer gets any of it: a run that is
  // stopped sends nothing, and the command never sees a cut PDF.
  std::FILE* spool = std::tmpfile();
  if (!spool) {
    show_error("Cannot create disk file");
    return RunEnd::stopped;
  }
  const LabelRun before = label_run;
  const RunEnd end = run_with_screen(layout, stdio_sink, spool);
  if (end != RunEnd::finished || std::fflush(spool) != 0) {
    std::fclose(spool);
    label_run = before;
    if (end == RunEnd::finished) report_disk_full();
    return end == RunEnd::finished ? RunEnd::lost : end;
  }
  PrintOutput& out = print_manager_state.output;
  if (out.printer == nullptr) out.printer = open_printer();
  if (out.printer == nullptr) {
    std::fclose(spool);
    label_run = before;
    return RunEnd::stopped;
  }
  std::rewind(spool);
  std::vector<char> chunk(65536);
  size_t got;
  // Trouble is asked about once, before the first byte: a PDF stopped half
  // way would reach the printer cut.
  bool sent = !printer_trouble_stop(OutputDevice::printer);
  while (sent && (got = std::fread(chunk.data(), 1, chunk.size(), spool)) > 0)
    printer_write_bytes(out.printer, chunk.data(), got);
  if (std::ferror(spool)) sent = false;
  std::fclose(spool);
  printer_flush(out.printer);
  const bool delivered = close_printer(out.printer);
  out.printer = nullptr;
  if (!sent || !delivered) {
    label_run = before;
    return RunEnd::lost;
  }
  show_info("Finished printing");
  return RunEnd::finished;
}
