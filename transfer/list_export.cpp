// Reading the open list's addresses through the cursor and writing their
// records in blocks.
#include "transfer/list_export.h"

#include "db/address_codec.h"
#include "db/address_scan.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "lists/list_file.h"
#include "transfer/charset.h"
#include "transfer/contact_writers.h"
#include "transfer/text_records.h"

namespace {

constexpr size_t k_out_block = 64 * 1024;

// As fetch_address, through the cursor: a deleted address, or one that
// cannot be read, gives a form of spaces.
void fetch_listed(AddressScan& scan, uint16_t n, AddressForm& form) {
  if (scan.at(n)) {
    scan.fetch(form);
  } else {
    current_record = blank_address_record();
    form = blank_form();
  }
}

void append_record(const ListExport& job, uint16_t number, const AddressForm& form, std::string& area) {
  area.clear();
  switch (job.family) {
    case TransferFamily::csv: write_csv_record(form, job.layout, area); return;
    case TransferFamily::vcard: write_vcard(form, vcard_uid(db_name, number), area); return;
    default:
      write_record(job.family, form, job.layout, job.delimiter, area);
      if (job.utf8) area = cp437_to_utf8(area);
  }
}

}  // namespace

std::string export_preamble(TransferFamily family, const RecordLayout& layout, bool bom) {
  std::string out;
  if (family != TransferFamily::csv) return out;
  if (bom) out = k_utf8_bom;
  write_csv_header(layout, out);
  return out;
}

ListExportResult export_list_records(const ListExport& job) {
  ListExportResult result;
  AddressForm form = blank_form();
  const uint16_t count = list_count();
  AddressScan scan;
  const bool scanning = scan.begin(true);
  std::string pending, area;
  for (uint32_t p = 1; p <= count; ++p) {
    uint16_t position = static_cast<uint16_t>(p);
    const uint16_t n = list_address_at(position, 1);
    if (n == 0) break;
    p = position;
    if (scanning) fetch_listed(scan, n, form);
    else fetch_address(n, form);
    append_record(job, n, form, area);
    if (pending.size() + area.size() > k_out_block) {
      const bool ok = job.write(pending);
      pending.clear();
      if (!ok) {
        result.write_failed = true;
        return result;
      }
    }
    pending += area;
    result.reached = position;
    ++result.written;
    if (job.after_record && job.after_record(position, result.written)) break;
  }
  if (!pending.empty() && !job.write(pending)) result.write_failed = true;
  return result;
}

std::string export_postamble(TransferFamily family) {
  if (family == TransferFamily::csv || family == TransferFamily::vcard) return "";
  return std::string(1, static_cast<char>(k_ctrl_z));
}
