// check: the database's counters against its files and the last-name index
// against the addresses, read only; exit 1 when something does not hold.
#include <string>

#include "cli/commands.h"
#include "cli/session.h"
#include "db/database.h"
#include "db/database_check.h"
#include "db/db_state.h"
#include "db/lastname_check.h"
#include "db/record_io.h"
#include "platform/dos_file.h"
#include "shell/messages.h"

int run_check(Job& job) {
  begin_session(job, "checking");
  const std::string typed = job.operands[0];
  hold_notices(true);
  int code = open_named_database(job, typed, DatabaseUse::checks);
  hold_notices(false);
  if (code != k_exit_ok) return end_session(job, code);
  std::vector<std::string> faults = database_counter_faults();
  const bool has_key_file = dos_file_exists(db_path + ".QN2");
  // Asked for, the index is checked whatever a stamp says.
  if (has_key_file && (key_handle == k_no_handle || !lastname_index_whole())) {
    faults.push_back("the last-name index does not match the addresses (a job that writes rebuilds it)");
  }
  for (const std::string& f : faults) job_error(job, k_exit_failed, db_name + ": " + f);
  if (!faults.empty() || batch_errors() > 0) return end_session(job, k_exit_failed);
  const unsigned addresses = control_record.next_address_number - 1u;
  job_summary(job, db_name + ": " + grouped(addresses) + " address numbers given out of " +
                       grouped(control_record.max_addresses) + ", counters and last-name index whole" +
                       (has_key_file ? "" : " (no key file)"));
  return end_session(job, k_exit_ok);
}
