// stock and form: the label-stock catalogue searched, and a form made for
// one of its products, as the Form Manager's Label Stock Form makes it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/session.h"
#include "db/db_state.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "print/form_file.h"
#include "print/label_stock.h"
#include "print/stock_form.h"
#include "shell/messages.h"

namespace {

// 2.625 in: three decimals at most, no trailing zeros.
std::string inches(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", points / 72.0);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string product_line(const LabelStock& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%-26s %4d a sheet  %6s x %-6s in  %-10s ", s.name().c_str(),
                s.labels_per_page(), inches(s.width).c_str(), inches(s.height).c_str(), s.paper.c_str());
  return text + s.description;
}

// The catalogue, or false after the message (exit 1).
const StockCatalogue* catalogue(const Job& job) {
  const StockCatalogue& c = label_catalogue();
  if (!c.found) {
    job_error(job, k_exit_failed, "no label stock catalogue in " + label_catalogue_dir());
    return nullptr;
  }
  return &c;
}

std::string joined(const std::vector<std::string>& words, size_t from) {
  std::string s;
  for (size_t i = from; i < words.size(); ++i) s += (s.empty() ? "" : " ") + words[i];
  return s;
}

}  // namespace

int run_stock(Job& job) {
  const StockCatalogue* c = catalogue(job);
  if (!c) return k_exit_failed;
  const std::vector<const LabelStock*> found = search_label_stock(*c, joined(job.operands, 0), 100000);
  for (const LabelStock* s : found) std::fprintf(job.out, "%s\n", product_line(*s).c_str());
  std::fflush(job.out);
  job_summary(job, counted(found.size(), "product", "products") + " of " + grouped(c->products.size()));
  return found.empty() ? k_exit_failed : k_exit_ok;
}

int run_form(Job& job) {
  if (!job.has("stock") || job.option("stock").empty())
    return usage_error(job, "--stock=PART names the label stock (qnb stock WORDS finds it)");
  const std::string name = dos_base_name(utf8_to_cp437(job.operands[1]), ".FRM");
  if (name.empty()) return usage_error(job, "not a form name: " + job.operands[1]);
  // The session starts afresh, the catalogue with it: read it after.
  begin_session(job, "");
  const StockCatalogue* c = catalogue(job);
  if (!c) return end_session(job, k_exit_failed);
  std::vector<const LabelStock*> matches;
  const LabelStock* stock = lookup_label_stock(*c, job.option("stock"), &matches);
  if (!stock) {
    const int code = usage_error(job, matches.empty() ? "no label stock is named " + job.option("stock")
                                                      : "several products match " + job.option("stock") + ":");
    for (const LabelStock* m : matches) std::fprintf(job.err, "  %s\n", product_line(*m).c_str());
    return end_session(job, code);
  }
  int code = open_named_database(job, job.operands[0], DatabaseUse::reads);
  if (code != k_exit_ok) return end_session(job, code);
  if (dos_file_exists(db_dir + name + ".FRM"))
    return end_session(job, job_error(job, k_exit_failed, "the form " + name + " is there already in " +
                                                              (db_dir.empty() ? std::string(".") : db_dir)));
  std::string message;
  if (!write_stock_form(*stock, db_dir + name + ".FRM", &message)) {
    show_error(message);
    return end_session(job, k_exit_failed);
  }
  FormSpec made;
  if (!form_from_stock(*stock, &made, &message)) return end_session(job, k_exit_failed);
  job_summary(job, "form " + name + " made for " + stock->name() + ": " + std::to_string(made.forms_across) +
                       " across, labels of " + std::to_string(made.spaces_across) + " x " +
                       std::to_string(made.lines_per_form));
  return end_session(job, k_exit_ok);
}
