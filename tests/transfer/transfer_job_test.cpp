// Import and export of today's formats without a screen: counts, the
// duplicate policy, IMPORT.LOG, the files written, and a round trip.
#include "transfer/transfer_job.h"

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/db_state.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/settings.h"
#include "tests/db/db_fixture.h"
#include "tests/lists/list_bytes.h"
#include "tests/transfer/transfer_fixture.h"
#include "transfer/import_log.h"

namespace {

class TransferJobTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    install(50);
    open_files();
    db_open = true;
    db_access_mode = AccessMode::read_write;
    db_path = "T:\\MAIL";
    split_database_path();
  }
  void TearDown() override {
    close_list();
    db_open = false;
    DbTest::TearDown();
  }

  void write_host(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string host_bytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A manual list of the addresses, opened as the open list.
  void open_list_of(const std::vector<unsigned>& numbers) {
    write_host("ALL.LST", list_bytes::header(255, "MAIL", 0) + list_bytes::blank_criteria() +
                              list_bytes::entries(numbers));
    open_list_file.file_name = "T:\\ALL.LST";
    open_list_file.handle = dos_open(open_list_file.file_name, DosMode::read);
    ASSERT_TRUE(read_list_header());
    open_list_file.count = read_list_count();
  }
  AddressForm stored(uint16_t n) {
    AddressForm form;
    fetch_address(n, form);
    return form;
  }
};

TEST_F(TransferJobTest, ImportCountsCutsAndDuplicates) {
  write_host("IN.CSV",
             "Last Name,First Name,Middle Name,ZIP\r\nSmith,John,Quincy,62701-1234\r\n,,,\r\nLee,Ann,,02134\r\n");
  std::vector<uint64_t> progress;
  TransferJobResult r = import_today_file("T:\\IN.CSV", TransferFamily::csv, DuplicatePolicy::skip,
                                          [&](uint64_t done, uint64_t total) { progress.push_back(done * 10 + total); });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.addresses, 2u);  // the blank row adds nothing
  EXPECT_EQ(r.cut_values, 1u);
  EXPECT_EQ(r.log_path, "T:\\IMPORT.LOG");
  EXPECT_EQ(progress, (std::vector<uint64_t>{13, 33}));
  EXPECT_EQ(host_bytes("IMPORT.LOG"),
            "Values longer than their fields, cut to fit, in T:\\IN.CSV\n"
            "record 1 (line 2), column \"Middle Name\": Quincy\n");
  EXPECT_EQ(field_of(stored(1), 3), "Q");
  EXPECT_EQ(field_of(stored(1), 11), "1234");
  EXPECT_EQ(control_record.next_address_number, 3u);
  EXPECT_EQ(last_import_start, 1u);

  // Again, duplicate checking on: skipped, then added.
  settings.import_duplicate_checking = true;
  r = import_today_file("T:\\IN.CSV", TransferFamily::csv, DuplicatePolicy::skip);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.addresses, 0u);
  r = import_today_file("T:\\IN.CSV", TransferFamily::csv, DuplicatePolicy::add);
  EXPECT_EQ(r.addresses, 2u);
  EXPECT_EQ(control_record.next_address_number, 5u);
}

TEST_F(TransferJobTest, RefusalsAddNothing) {
  write_host("BAD.CSV", "Last Name\r\nSmith\r\n\"Jones\r\n");
  struct Case {
    const char* path;
    TransferFamily family;
    const char* error;
  } const cases[] = {
      {"T:\\NONE.CSV", TransferFamily::csv, "Cannot open IMPORT file"},
      {"T:\\BAD.CSV", TransferFamily::csv, "Line 3: a quote that is never closed"},
      {"T:\\BAD.CSV", TransferFamily::vcard, "No vCard found in the IMPORT file"},
  };
  for (const Case& c : cases) {
    const TransferJobResult r = import_today_file(c.path, c.family, DuplicatePolicy::add);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.addresses, 0u);
  }
  db_access_mode = AccessMode::read_only;
  EXPECT_EQ(import_today_file("T:\\BAD.CSV", TransferFamily::csv, DuplicatePolicy::add).error,
            "Database has read only access");
  EXPECT_EQ(control_record.next_address_number, 1u);
}

TEST_F(TransferJobTest, ExportsAndImportsBackTheSameAddresses) {
  const AddressForm people[] = {
      form_with({{1, "Dr."}, {2, "Ann \"Nan\""}, {4, "Lee, Jr."}, {6, "Apt; 4"}, {10, "02134"}, {11, "9999"},
                 {12, "617"}, {13, "555"}, {14, "0101"}, {16, "B"}, {19, "a,b"}, {21, "c\\d"}}),
      form_with({{2, "Jos\x82"}, {4, "M\x81ller"}, {8, "K\x94ln"}}),
  };
  for (const AddressForm& f : people) add_form(f);
  open_list_of({1, 2});
  for (TransferFamily family : {TransferFamily::csv, TransferFamily::vcard}) {
    const std::string path = family == TransferFamily::csv ? "T:\\OUT.CSV" : "T:\\OUT.VCF";
    std::vector<uint64_t> progress;
    const TransferJobResult e = export_today_file(path, family, default_layout(),
                                                  [&](uint64_t done, uint64_t total) { progress.push_back(done * 10 + total); });
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.addresses, 2u);
    EXPECT_EQ(progress, (std::vector<uint64_t>{12, 22}));
    const uint16_t first = control_record.next_address_number;
    const TransferJobResult i = import_today_file(path, family, DuplicatePolicy::add);
    ASSERT_TRUE(i.ok) << i.error;
    EXPECT_EQ(i.cut_values, 0u);
    for (uint16_t k = 0; k < 2; ++k) EXPECT_EQ(stored(static_cast<uint16_t>(first + k)), people[k]) << path << k;
  }
  const std::string csv = host_bytes("OUT.CSV");
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.find("\r\n,Jos\xC3\xA9,,M\xC3\xBCller,,,,K\xC3\xB6ln,,,,,,,,,,,,,\r\n"), std::string::npos);
  const std::string vcf = host_bytes("OUT.VCF");
  EXPECT_EQ(vcf.substr(0, 26), "BEGIN:VCARD\r\nVERSION:4.0\r\n");
  EXPECT_NE(vcf.find("\r\nN:Lee\\, Jr.;Ann \"Nan\";;Dr.;\r\n"), std::string::npos);
  EXPECT_NE(vcf.find("\r\nADR;TYPE=home:;;\\nApt\\; 4;;;02134-9999;\r\n"), std::string::npos);
  EXPECT_NE(vcf.find("\r\nNOTE:a\\,b\\n\\nc\\\\d\r\n"), std::string::npos);
  EXPECT_NE(vcf.find("\r\nX-QUENBY-LISTS: B\r\n"), std::string::npos);
}

TEST_F(TransferJobTest, NoByteOrderMarkWhenUtf8IsAskedForByName) {
  add_form(form_with({{4, "Smith"}}));
  open_list_of({1});
  setenv("QNB_TRANSFER_CHARSET", "utf-8", 1);
  const TransferJobResult r = export_today_file("T:\\OUT.CSV", TransferFamily::csv, layout_of({4, 2}));
  unsetenv("QNB_TRANSFER_CHARSET");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(host_bytes("OUT.CSV"), "Last Name,First Name\r\nSmith,\r\n");
}

}  // namespace
