#include "cli/session.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "db/database.h"
#include "db/database_lock.h"
#include "db/db_state.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "print/bundled_forms.h"
#include "shell/local_settings.h"
#include "shell/messages.h"
#include "shell/qnb_program.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "transfer/charset.h"

namespace {

struct Session {
  std::FILE* err = stderr;
  bool progress_shown = false;  // to standard error, a terminal
  bool quiet = false;
  bool notices_held = false;
  bool line_on_show = false;
  const char* what = "";
  std::chrono::steady_clock::time_point last_drawn{};
};

Session session;

// The screens' texts line numbers up in columns ("%5u"); one blank is
// enough on a line of its own.
std::string squeezed(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ' || (!s.empty() && s.back() != ' ')) s += c;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return cp437_to_utf8(s);
}

void on_error(const std::string& text) {
  clear_progress();
  std::fprintf(session.err, "qnb: %s\n", squeezed(text).c_str());
}

void on_notice(const std::string& text) {
  if (session.notices_held || session.quiet) return;
  clear_progress();
  std::fprintf(session.err, "qnb: %s\n", squeezed(text).c_str());
}

void on_progress(unsigned long done, unsigned long total) {
  if (!session.progress_shown) return;
  const auto now = std::chrono::steady_clock::now();
  const bool last = total > 0 && done >= total;
  if (!last && now - session.last_drawn < std::chrono::milliseconds(100)) return;
  session.last_drawn = now;
  // An import does not know its total.
  if (total > 0)
    std::fprintf(session.err, "\r%s %s of %s\033[K", session.what, grouped(done).c_str(), grouped(total).c_str());
  else
    std::fprintf(session.err, "\r%s %s\033[K", session.what, grouped(done).c_str());
  std::fflush(session.err);
  session.line_on_show = true;
}

constexpr size_t k_max_base = 8;

bool ends_with_nocase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && ascii_upcased(s.substr(s.size() - n)) == tail;
}

}  // namespace

void begin_session(Job& job, const char* progress_what) {
  reset_all_state();
  load_settings();
  load_local_settings();
  start_options = StartOptions{};
  session = Session{};
  session.err = job.err;
  session.quiet = job.quiet;
  session.what = progress_what;
  session.progress_shown = !job.quiet && isatty(fileno(job.err)) == 1;
  BatchSink sink;
  sink.error = on_error;
  sink.notice = on_notice;
  sink.progress = on_progress;
  start_batch(sink);
}

int end_session(const Job&, int code) {
  clear_progress();
  const bool failed = batch_errors() > 0;
  if (db_open) close_database();
  end_batch();
  return code == k_exit_ok && failed ? k_exit_failed : code;
}

void hold_notices(bool held) { session.notices_held = held; }

void set_progress_label(const char* what) { session.what = what; }

void clear_progress() {
  if (!session.line_on_show) return;
  std::fputs("\r\033[K", session.err);
  std::fflush(session.err);
  session.line_on_show = false;
}

std::string dos_base_name(const std::string& typed, const char* extension) {
  std::string name = typed;
  if (ends_with_nocase(name, extension)) name.resize(name.size() - std::strlen(extension));
  name = ascii_upcased(name);
  if (name.empty() || name.size() > k_max_base || !dos_is_83_name(name) || name.find('.') != std::string::npos)
    return "";
  return name;
}

int open_named_database(const Job& job, const std::string& typed, DatabaseUse use) {
  std::string path = utf8_to_cp437(typed);
  if (ends_with_nocase(path, ".QN1")) path.resize(path.size() - 4);
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base.size() > k_max_base || base.find_first_of(" .\\:*?") != std::string::npos)
    return usage_error(job, "not a database name: " + typed);
  db_path = ascii_upcased(path);
  split_database_path();
  if (!dos_file_exists(db_path + ".QN1"))
    return job_error(job, k_exit_failed, format_text("QNB Database %s not found", db_name.c_str()));
  // A session on the screens writes this database and its lists.
  if (use == DatabaseUse::writes && database_in_use(db_path))
    return job_error(job, k_exit_failed, format_text(k_database_in_use, db_name.c_str()));
  db_open = open_database_files(use == DatabaseUse::checks ? AccessMode::read_only : AccessMode::read_write);
  if (!db_open) return k_exit_failed;
  if (use == DatabaseUse::writes && db_in_use_elsewhere) {
    close_database();
    return job_error(job, k_exit_failed, format_text(k_database_in_use, db_name.c_str()));
  }
  return batch_errors() > 0 ? k_exit_failed : k_exit_ok;
}

bool list_path(const Job& job, const std::string& typed, std::string& path, int& code) {
  const std::string name = dos_base_name(utf8_to_cp437(typed), ".LST");
  if (name.empty()) {
    code = usage_error(job, "not a list name: " + typed);
    return false;
  }
  path = db_dir + name + ".LST";
  return true;
}

bool form_path(const Job& job, const std::string& typed, std::string& path, int& code) {
  const std::string name = dos_base_name(utf8_to_cp437(typed), ".FRM");
  if (name.empty()) {
    code = usage_error(job, "not a form name: " + typed);
    return false;
  }
  if (dos_file_exists(db_dir + name + ".FRM")) {
    path = db_dir + name;
    return true;
  }
  // The current directory's, then a bundled one: as the form picker finds them.
  if (dos_file_exists(name + ".FRM") || !bundled_form_path(name).empty()) {
    path = name;
    return true;
  }
  code = job_error(job, k_exit_failed, "no form " + name + " in " + (db_dir.empty() ? "." : db_dir) +
                                           ", the current directory or the bundled forms");
  return false;
}
