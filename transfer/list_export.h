// The records of the open list written out in list order, in any format:
// what Export Addresses and the export without a screen share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/transfer_format.h"

struct ListExport {
  TransferFamily family = TransferFamily::comma;
  RecordLayout layout;
  uint8_t delimiter = ',';
  bool utf8 = false;  // the DOS families in UTF-8 (today's are always)
  // Takes a block of records; false when it could not be written.
  std::function<bool(const std::string&)> write;
  // After each record: the list position reached and the records written so
  // far; true stops the export.
  std::function<bool(uint16_t position, unsigned written)> after_record;
};

struct ListExportResult {
  uint16_t reached = 0;  // the last list position written
  unsigned written = 0;
  bool write_failed = false;
};

// What goes before the first record: the byte-order mark and header row of
// a comma file with a header (no mark when bom is false); nothing otherwise.
std::string export_preamble(TransferFamily family, const RecordLayout& layout, bool bom);

// What goes after the last record: the Ctrl-Z every file of the DOS
// formats ends with; nothing for today's.
std::string export_postamble(TransferFamily family);

// Every live entry of the open list, one record each (a deleted address as
// a record of empty fields), in blocks of up to 64 KB.
ListExportResult export_list_records(const ListExport& job);
