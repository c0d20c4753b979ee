// duplicates and households: Find Duplicate Addresses' grouping printed, and
// One Address a Household on lists named on the command line.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/session.h"
#include "db/db_state.h"
#include "db/duplicate_groups.h"
#include "db/duplicate_scan.h"
#include "db/record_io.h"
#include "lists/household_list.h"
#include "lists/list_file.h"
#include "platform/cp437.h"
#include "shell/messages.h"

namespace {

template <size_t N>
std::string trimmed_utf8(const std::array<char, N>& field) {
  size_t n = N;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == 0)) --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(field[i])));
  return out;
}

// "NUMBER<TAB>FIRST LAST", the name as typed.
std::string address_line(uint16_t n) {
  AddressRecord r;
  std::string name;
  if (read_address(r, n)) {
    name = trimmed_utf8(r.first_name);
    const std::string last = trimmed_utf8(r.last_name);
    if (!name.empty() && !last.empty()) name += ' ';
    name += last;
  }
  return std::to_string(n) + "\t" + name + "\n";
}

}  // namespace

int run_duplicates(Job& job) {
  begin_session(job, "reading");
  const int code = open_named_database(job, job.operands[0], DatabaseUse::reads);
  if (code != k_exit_ok) return end_session(job, code);
  std::vector<DuplicateKey> keys;
  if (read_duplicate_keys(keys) != KeyScan::read) {
    show_error("Out of memory");
    return end_session(job, k_exit_failed);
  }
  const bool households = job.has("households");
  const std::vector<AddressGroup> groups = households ? household_groups(keys) : person_groups(keys);
  size_t addresses = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) std::fputs("\n", job.out);
    for (const uint16_t n : groups[g]) std::fputs(address_line(n).c_str(), job.out);
    addresses += groups[g].size();
  }
  if (std::fflush(job.out) != 0) return end_session(job, job_error(job, k_exit_failed, "cannot write the groups"));
  if (batch_errors() > 0) return end_session(job, k_exit_failed);
  job_summary(job, "duplicates: " +
                       (households ? counted(groups.size(), "household", "households")
                                   : counted(groups.size(), "group", "groups")) +
                       " of " + counted(addresses, "address", "addresses"));
  return end_session(job, k_exit_ok);
}

int run_households(Job& job) {
  begin_session(job, "reading");
  int code = open_named_database(job, job.operands[0], DatabaseUse::writes);
  std::string source;
  std::string target;
  if (code != k_exit_ok || !list_path(job, job.operands[1], source, code) ||
      !list_path(job, job.operands[2], target, code))
    return end_session(job, code);
  if (bare_list_name(source) == bare_list_name(target))
    return end_session(job, job_error(job, k_exit_failed, bare_list_name(target) + " is the LIST being read"));
  if (!open_list("", ListRequirement::any, false, source)) return end_session(job, k_exit_failed);
  const std::vector<uint16_t> entries = open_list_addresses();
  close_list();
  std::vector<uint16_t> kept;
  size_t present = 0;
  if (!one_address_per_household(entries, &kept, &present)) {
    show_error("Out of memory");
    return end_session(job, k_exit_failed);
  }
  if (!write_manual_list(target, kept)) {
    report_disk_full();
    return end_session(job, k_exit_failed);
  }
  current_list_name = bare_list_name(target);
  job_summary(job, "households " + bare_list_name(target) + ": " + grouped(kept.size()) + " of " +
                       counted(present, "address", "addresses") + ", one a household");
  return end_session(job, k_exit_ok);
}
