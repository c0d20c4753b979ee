// list, update and sort: the List Manager's Create (automatic), Update and
// Sort List on lists named on the command line.
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/session.h"
#include "db/db_state.h"
#include "lists/automatic_list.h"
#include "lists/criteria.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "lists/sort.h"
#include "lists/sort_screen.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "shell/messages.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string without_leading_blanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

// The criteria words into the screen's rows: 'FIELD CONDITION VALUE', each
// optionally followed by a word of one character, its continuation. The
// rows are then checked as the screen checks them.
int criteria_from_words(const Job& job, const std::vector<std::string>& words, CriteriaBuffer& rows) {
  rows.fill(' ');
  int row = -1;
  bool continuation_open = false;
  for (const std::string& typed : words) {
    const std::string w = utf8_to_cp437(typed);
    if (w.size() == 1 && continuation_open) {
      rows[static_cast<size_t>(row * k_row_width + k_row_continuation)] = w[0];
      continuation_open = false;
      continue;
    }
    if (without_leading_blanks(w).empty()) return usage_error(job, "an empty criterion");
    if (++row == k_criteria_rows) return usage_error(job, "at most 10 criteria");
    char* r = rows.data() + row * k_row_width;
    const std::string text = without_leading_blanks(w);
    r[k_row_code] = text[0];
    std::string rest = without_leading_blanks(text.substr(1));
    size_t n = 0;
    while (n < rest.size() && n < 2 && std::strchr("=<>#", rest[n]) != nullptr) ++n;
    std::memcpy(r + k_row_condition, rest.data(), n);
    const std::string value = without_leading_blanks(rest.substr(n));
    if (value.size() > static_cast<size_t>(k_value_width))
      return usage_error(job, "the value of '" + typed + "' is longer than 20 characters");
    std::memcpy(r + k_row_value, value.data(), value.size());
    continuation_open = true;
  }
  return k_exit_ok;
}

int build_summary(const Job& job, const std::string& name, const BuildCounts& counts) {
  job_summary(job, "list " + name + ": " + grouped(counts.selected) + " of " +
                       counted(counts.examined - counts.deleted, "address", "addresses"));
  return k_exit_ok;
}

}  // namespace

int run_list(Job& job) {
  CriteriaBuffer rows;
  const std::vector<std::string> words(job.operands.begin() + 2, job.operands.end());
  if (const int code = criteria_from_words(job, words, rows); code != k_exit_ok) return code;
  const CheckedCriteria checked = check_criteria(rows);
  if (checked.result != CriteriaCheck::ok) return usage_error(job, criteria_message(checked.result));

  begin_session(job, "selecting");
  int code = open_named_database(job, job.operands[0], DatabaseUse::writes);
  std::string path;
  if (code != k_exit_ok || !list_path(job, job.operands[1], path, code)) return end_session(job, code);
  const std::string name = bare_list_name(path);
  BuildCounts counts;
  bool kept = false;
  if (dos_file_exists(path)) {
    // Built again with the new criteria, as Update List does after editing.
    if (!open_list("", ListRequirement::automatic, false, path)) return end_session(job, k_exit_failed);
    hold_notices(true);
    kept = rebuild_open_list(checked, &counts);
    hold_notices(false);
  } else {
    // As Create List makes a new automatic list.
    if (!create_list_file(path)) {
      show_error("Cannot create LIST");
      return end_session(job, k_exit_failed);
    }
    if (!start_new_list(checked.kind) || !store_criteria(checked)) {
      report_disk_full();
      close_list();
      return end_session(job, k_exit_failed);
    }
    hold_notices(true);
    build_list(checked, false, &counts);
    kept = close_new_list();
    hold_notices(false);
  }
  if (kept) current_list_name = name;
  if (batch_errors() > 0) return end_session(job, k_exit_failed);
  build_summary(job, name, counts);
  return end_session(job, k_exit_ok);
}

int run_update(Job& job) {
  begin_session(job, "selecting");
  int code = open_named_database(job, job.operands[0], DatabaseUse::writes);
  std::string path;
  if (code != k_exit_ok || !list_path(job, job.operands[1], path, code)) return end_session(job, code);
  if (!open_list("", ListRequirement::automatic, false, path)) return end_session(job, k_exit_failed);
  BuildCounts counts;
  hold_notices(true);
  const bool built = update_list_silently(&counts);
  hold_notices(false);
  if (!built || batch_errors() > 0) return end_session(job, k_exit_failed);
  build_summary(job, bare_list_name(path), counts);
  return end_session(job, k_exit_ok);
}

int run_sort(Job& job) {
  const size_t keys_given = job.operands.size() - 2;
  if (keys_given > static_cast<size_t>(k_sort_keys)) return usage_error(job, "at most 4 sort keys");
  SortFields fields;
  std::memset(fields, ' ', sizeof fields);
  for (size_t i = 0; i < keys_given; ++i) {
    const std::string& w = job.operands[i + 2];
    if (w.size() != 1 && !(w.size() == 3 && w[1] == ':'))
      return usage_error(job, "a sort key is a field code, optionally with :A or :D: " + w);
    fields[2 * i] = w[0];
    fields[2 * i + 1] = w.size() == 3 ? w[2] : 'A';
  }
  SortKeys keys;
  if (const char* fault = check_sort_fields(fields, keys)) return usage_error(job, fault);

  begin_session(job, "sorting");
  int code = open_named_database(job, job.operands[0], DatabaseUse::writes);
  std::string path;
  if (code != k_exit_ok || !list_path(job, job.operands[1], path, code)) return end_session(job, code);
  if (!open_list("", ListRequirement::any, true, path)) return end_session(job, k_exit_failed);
  const unsigned count = list_count();
  hold_notices(true);
  const SortResult r = sort_list_with_messages(keys);
  hold_notices(false);
  if (r.outcome != SortOutcome::sorted || batch_errors() > 0) return end_session(job, k_exit_failed);
  std::string by;
  for (int i = 0; i < k_sort_keys && keys[i].code != ' '; ++i)
    by += std::string(by.empty() ? "" : ", ") + keys[i].code + (keys[i].direction == 'D' ? ":D" : "");
  job_summary(job, "list " + bare_list_name(path) + ": " + counted(r.emitted, "address", "addresses") + " sorted by " + by +
                       (r.emitted != count ? " (" + counted(count - r.emitted, "hole", "holes") + " dropped)" : ""));
  return end_session(job, k_exit_ok);
}
