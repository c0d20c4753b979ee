#include "lists/automatic_list.h"

#include "db/address_scan.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr uint16_t k_group = 100;
constexpr unsigned k_counter_every = 21;

void show_counters(unsigned reached, unsigned selected) {
  put_text(15, 28, format_text("%5u", reached));
  put_text(15, 51, format_text("%5u", selected));
  report_progress(reached, control_record.next_address_number > 0 ? control_record.next_address_number - 1u : 0u);
}

}  // namespace

// A stop or a failure leaves the list as it was, still out of date (its
// stamp is in the new file only).
bool rebuild_open_list(const CheckedCriteria& checked, BuildCounts* counts) {
  if (!begin_list_rewrite() || !store_criteria(checked)) {
    report_disk_full();
    close_list();
    return false;
  }
  build_list(checked, true, counts);
  return close_new_list();
}

bool store_criteria(const CheckedCriteria& checked) {
  const uint8_t reserved = open_list_file.header.reserved;
  open_list_file.header = new_list_header(checked.kind, db_name, control_record.change_counter);
  open_list_file.header.reserved = reserved;  // what an older program put there stays
  bool ok = write_list_header();
  for (int k = 1; k <= k_criteria_records; ++k) {
    open_list_file.criterion = checked.records[static_cast<size_t>(k - 1)];
    ok = write_list_criterion(k) && ok;
  }
  return ok;
}

CriteriaRecords stored_criteria() {
  CriteriaRecords records;
  for (int k = 1; k <= k_criteria_records; ++k) {
    read_list_criterion(k);
    records[static_cast<size_t>(k - 1)] = open_list_file.criterion;
  }
  return records;
}

BuildCounts select_addresses(const Selection& selection, const BuildWatch& watch) {
  BuildCounts counts;
  AddressScan scan;
  if (!scan.begin(selection.long_fields != 0)) {
    counts.out_of_memory = true;
    return counts;
  }
  const unsigned last = scan.limit() > 0 ? scan.limit() - 1u : 0u;
  bool stopped = false;
  for (unsigned number = 1; number <= last && !stopped; ++number) {
    const auto n = static_cast<uint16_t>(number);
    ++counts.examined;
    // What cannot be read is examined as blanks, as a read that failed
    // leaves them; the cursor has said so once.
    const bool readable = scan.at(n);
    if (readable && scan.deleted()) {
      ++counts.deleted;
    } else {
      ScannedAddress a{readable ? scan.stored() : blank_stored_address(), n, {}};
      if (readable)
        for (int f = 0; f < k_long_fields; ++f)
          if (selection.long_fields & (1u << f)) a.long_texts[static_cast<size_t>(f)] = scan.long_field(f);
      if (address_selected(selection, a)) {
        if (append_list_entry(counts.selected, n)) {
          ++counts.selected;
        } else {
          // The block that failed holds nothing on disk: keep the count of
          // the entries written before it.
          counts.selected = static_cast<uint16_t>(counts.selected - counts.selected % k_block_entries);
          report_disk_full();
          counts.write_failed = true;
          stopped = true;
        }
      }
    }
    if (watch.counters && counts.examined % k_counter_every == 0) watch.counters(n, counts.selected);
    if (!stopped && number % k_group == 0 && watch.stop && watch.stop()) stopped = true;
  }
  if (!stopped && last % k_group != 0 && watch.stop && watch.stop()) stopped = true;
  if (!counts.write_failed && !finish_list_entries(counts.selected)) {
    report_disk_full();
    counts.write_failed = true;
  }
  return counts;
}

uint16_t build_list(const CheckedCriteria& checked, bool updating, BuildCounts* found) {
  const Selection selection = compile_selection(checked.kind, checked.records, settings.case_sensitive != 0);
  clear_screen();
  center_text(12, format_text("%s AUTOMATIC LIST ....", updating ? "Updating" : "Creating"));
  put_text(14, 26, "ADDRESS #             # IN LIST");
  put_text(15, 28, "0");
  put_text(15, 51, "0");
  const BuildCounts counts = select_addresses(selection, BuildWatch{show_counters, [] { return check_interrupt("select"); }});
  if (found) *found = counts;
  clear_screen();
  if (counts.write_failed && list_rewrite_active()) {
    close_list();  // the old file stays as it was
    return 0;
  }
  if (counts.out_of_memory) {
    show_error("Out of memory");
  } else if (counts.selected > 0) {
    show_info(format_text("The LIST has been %s with %5u out of %5u addresses", updating ? "updated" : "created",
                          static_cast<unsigned>(counts.selected), counts.examined - counts.deleted));
  } else {
    show_error("No addresses have been found for the LIST");
  }
  return counts.selected;
}

bool create_automatic_list(bool all_addresses) {
  CheckedCriteria checked;
  if (!all_addresses) {
    CriteriaBuffer rows;
    rows.fill(' ');
    if (!edit_criteria(rows, checked)) return false;
  } else {
    for (SelectionCriterion& r : checked.records) r = blank_criterion();
  }
  if (!store_criteria(checked)) {
    report_disk_full();
    close_list();
    return true;
  }
  build_list(checked, false);
  return true;
}

void update_list() {
  help_context = help_screen::update_list;
  if (!open_list(" the LIST you want to update:", ListRequirement::automatic, false)) return;
  CriteriaBuffer rows;
  rows.fill(' ');
  if (open_list_file.header.kind == static_cast<uint8_t>(ListKind::by_criteria)) rows = criteria_rows(stored_criteria());
  CheckedCriteria checked;
  if (!edit_criteria(rows, checked)) {
    close_list();
    return;
  }
  help_context = help_screen::update_list;
  rebuild_open_list(checked, nullptr);
}

bool update_list_silently(BuildCounts* counts) {
  CriteriaBuffer rows;
  rows.fill(' ');
  if (open_list_file.header.kind == static_cast<uint8_t>(ListKind::by_criteria)) rows = criteria_rows(stored_criteria());
  const CheckedCriteria checked = check_criteria(rows);
  if (checked.result != CriteriaCheck::ok) {
    show_error(criteria_message(checked.result));
    close_list();
    return false;
  }
  rebuild_open_list(checked, counts);
  return true;
}
