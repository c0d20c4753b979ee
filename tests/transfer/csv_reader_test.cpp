// RFC 4180 records as spreadsheets and address books write them.
#include "transfer/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every record of bytes, or the error that ended the reading.
Rows read_all(const std::string& bytes, char delimiter, std::string* error = nullptr) {
  TransferInput in = input_from_bytes(bytes);
  CsvReader r;
  start_csv(r, in, delimiter);
  Rows rows;
  std::vector<std::string> fields;
  for (;;) {
    const CsvStatus st = next_csv_row(r, fields);
    if (st == CsvStatus::error && error) *error = r.error;
    if (st != CsvStatus::row) break;
    rows.push_back(fields);
  }
  return rows;
}

TEST(CsvReaderTest, Records) {
  struct Case {
    const char* what;
    std::string bytes;
    char delimiter;
    Rows rows;
  } const cases[] = {
      {"plain fields, CR LF", "a,b,c\r\nd,e,f\r\n", ',', {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"LF and CR line ends, no end on the last line", "a,b\nc,d\re,f", ',', {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      {"doubled quotes inside a quoted field", "\"Likes \"\"big\"\" print\",x\r\n", ',',
       {{"Likes \"big\" print", "x"}}},
      {"a line break inside quotes stays in the field", "\"1 Main St\r\nApt 4\",Springfield\r\n", ',',
       {{"1 Main St\r\nApt 4", "Springfield"}}},
      {"delimiters inside quotes", "\"Says \"\"hi\"\", likes golf\",b\n", ',', {{"Says \"hi\", likes golf", "b"}}},
      {"empty fields and an empty quoted field", ",\"\",\n", ',', {{"", "", ""}}},
      {"blank lines are passed over", "\r\n\r\na,b\r\n\r\n\nc,d\r\n\r\n", ',', {{"a", "b"}, {"c", "d"}}},
      {"semicolons", "Smith;\"a;b\";c\r\n", ';', {{"Smith", "a;b", "c"}}},
      {"tabs", "Smith\tJohn\t\"x\ty\"\n", '\t', {{"Smith", "John", "x\ty"}}},
      {"a byte-order mark is no text", "\xEF\xBB\xBF" "a,b\n", ',', {{"a", "b"}}},
      {"an EF that starts no mark is text", "\xEF" "a,b\n", ',', {{"\xEF" "a", "b"}}},
      {"a quote inside an unquoted field is a character", "O\"Brien,x\n", ',', {{"O\"Brien", "x"}}},
      {"text after a closing quote belongs to the field", "\"ab\"c,d\n", ',', {{"abc", "d"}}},
      {"blanks around fields stay", " a , b \n", ',', {{" a ", " b "}}},
      {"the Ctrl-Z of a DOS file ends it", "a,b\r\n\x1A", ',', {{"a", "b"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.bytes, c.delimiter), c.rows) << c.what;
}

TEST(CsvReaderTest, LineNumbersCountBreaksInsideQuotes) {
  TransferInput in = input_from_bytes("h\r\n\"a\r\nb\nc\"\r\n\r\nd\r\n");
  CsvReader r;
  start_csv(r, in, ',');
  std::vector<std::string> f;
  std::vector<uint64_t> lines;
  while (next_csv_row(r, f) == CsvStatus::row) lines.push_back(r.record_line);
  EXPECT_EQ(lines, (std::vector<uint64_t>{1, 2, 6}));
}

TEST(CsvReaderTest, DelimiterFromTheHeader) {
  struct Case {
    std::string header;
    char delimiter;
  } const cases[] = {
      {"First Name,Last Name,City", ','},
      {"Vorname;Nachname;\"Ort, Land\";PLZ", ';'},
      {"First\tLast\tCity\r\nx,y;z", '\t'},
      {"\"a;b;c\",d", ','},
      {"Name", ','},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_delimiter_of(c.header), c.delimiter) << c.header;
}

TEST(CsvReaderTest, DamagedFilesEndWithAMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t rows_before;
    std::string error;
  } const cases[] = {
      {"a quote never closed", "a,b\r\n\"open,c\r\nd,e\r\n", 1, "Line 2: a quote that is never closed"},
      {"a record over the limit", "a\n" + std::string(k_max_csv_record + 1, 'x') + "\n", 1,
       "Line 2: a record longer than 1,000,000 bytes"},
      {"too many columns", std::string(k_max_csv_columns, ',') + "\n", 0, "Line 1: more than 1,000 columns"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(read_all(c.bytes, ',', &error).size(), c.rows_before) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // At the limits themselves the record is read.
  EXPECT_EQ(read_all(std::string(k_max_csv_columns - 1, ',') + "\n", ',').at(0).size(), k_max_csv_columns);
}

// Passing records over takes the same bytes, counts the same lines and
// meets the same errors as reading them.
TEST(CsvReaderTest, PassingOverReadsAsReading) {
  const std::string files[] = {
      "a,b\r\n\"x\r\ny\",\"q\"\"q\"\r\n\r\n\"ab\"c,d\rlast",
      "\x1A" "a\r\nb,\x1A\r\n\x1A",
      "a,b\r\n\"open,c\r\nd,e\r\n",
      "a\n" + std::string(k_max_csv_record + 1, 'x') + "\n",
      "a\n" + std::string(k_max_csv_record - 1, 'x') + "\nb\n",
      "a\n\"" + std::string(k_max_csv_record, 'x') + "\"\nb\n",
      std::string(k_max_csv_columns, ',') + "\n",
      std::string(k_max_csv_columns - 1, ',') + "\nz",
  };
  for (const std::string& file : files) {
    TransferInput read_in = input_from_bytes(file), skip_in = input_from_bytes(file);
    CsvReader read, skip;
    start_csv(read, read_in, ',');
    start_csv(skip, skip_in, ',');
    std::vector<std::string> fields;
    for (int row = 0;; ++row) {
      const CsvStatus a = next_csv_row(read, fields);
      const CsvStatus b = skip_csv_row(skip);
      ASSERT_EQ(a, b) << row << " of " << file.substr(0, 40);
      EXPECT_EQ(read.line, skip.line) << row;
      EXPECT_EQ(read.record_line, skip.record_line) << row;
      EXPECT_EQ(read.error, skip.error) << row;
      EXPECT_EQ(read_in.pos, skip_in.pos) << row;
      if (a != CsvStatus::row) break;
    }
  }
}

TEST(CsvReaderTest, WrittenFieldsReadBack) {
  const std::vector<std::string> fields = {"plain", "", "Says \"hi\", likes golf", "two\r\nlines", " lead",
                                           "semi;colon", "Jos\xC3\xA9"};
  for (char d : {',', ';', '\t'}) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) line += d;
      append_csv_field(line, fields[i], d);
    }
    line += "\r\n";
    EXPECT_EQ(read_all(line, d), Rows{fields}) << line;
  }
  std::string out;
  append_csv_field(out, "Says \"hi\", likes golf");
  EXPECT_EQ(out, "\"Says \"\"hi\"\", likes golf\"");
}

}  // namespace
