// Shared by the comma-with-header and vCard fuzz targets: the file is looked
// over, then read row by row into addresses with the default map. Every
// read must end, and every row take at least one byte of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/row_import.h"

inline void fuzz_row_import(const uint8_t* data, size_t size, RowFormat format) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const auto rewind = [file] { return input_from_bytes(file); };
  const RowSurvey survey = survey_rows(format, rewind);
  if (!survey.error.empty()) return;
  if (survey.first_values.size() > survey.columns.size()) std::abort();
  RowReader r;
  start_rows(r, format, survey, rewind());
  const std::vector<int> map = default_column_map(survey.columns);
  AddressForm form;
  std::vector<CutValue> cuts;
  uint64_t rows = 0;
  RowStatus st;
  for (;;) {
    st = next_row_address(r, map, form, cuts);
    if (st != RowStatus::row) break;
    for (const CutValue& c : cuts)
      if (c.column >= survey.columns.size()) std::abort();
    if (++rows > size + 1) std::abort();
  }
  // The survey read the same file to its end: it counted at least as many
  // rows, and of a comma file it passed over, exactly those it found fine.
  if (r.record > survey.rows) std::abort();
  if (format == RowFormat::csv && (st != RowStatus::end || r.record != survey.rows)) std::abort();
}
