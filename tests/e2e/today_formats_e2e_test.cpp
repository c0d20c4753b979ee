// Comma files with a header row and vCards through the real program: the
// two formats after the eleven, files written by other programs, the column
// mapping screen and its memory, IMPORT.LOG, export read back by Python's
// csv module, python3-vobject and khard, round trips, and hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/db_build.h"
#include "tests/e2e/db_check.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"
#include "tests/lists/list_bytes.h"

namespace fs = std::filesystem;
using namespace db_check;

namespace {

const QnbOptions k_options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

// qnb MAIL on an empty directory: install it for 100 addresses.
constexpr const char* k_install = "\"Y\" <RET> \"100\" <END> <SPACE> <SPACE> ";
// From the Transfer Manager menu to the end of the program, settings not saved.
constexpr const char* k_quit = " <ESC> <ESC> \"N\" \"Y\" <SPACE>";

void copy_fixture(const fs::path& dir, const std::string& name) {
  fs::copy_file(fs::path(QNB_TEST_DATA) / "transfer" / "fixtures" / "today" / name, dir / name);
}

// A manual list of MAIL, byte by byte from the layout.
std::string list_file(const std::vector<unsigned>& entries) {
  return list_bytes::header(255, "MAIL", 0) + list_bytes::blank_criteria() + list_bytes::entries(entries);
}

// A row of the mapping screen: the column's name, its first value, its field.
std::string map_line(std::string name, std::string value, const std::string& target) {
  name.resize(25, ' ');
  value.resize(32, ' ');
  return "  " + name + value + target;
}

// The last screen, for a run that ended early.
std::string last_screen(const QnbRun& run) {
  std::string out;
  if (!run.dumps.empty())
    for (const std::string& r : run.dumps.back().rows) out += r + "\n";
  return out;
}

// Runs a command in dir; its standard output (and error, when asked).
std::string run_command(const fs::path& dir, const std::string& command, bool with_errors = false) {
  const std::string line = "cd '" + dir.string() + "' && " + command + (with_errors ? " 2>&1" : " 2>/dev/null");
  std::string out;
  if (FILE* p = popen(line.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The system's Python, where python3-vobject is installed.
std::string system_python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::string python(const fs::path& dir, const std::string& script, const std::string& args) {
  write_file(dir / ".check.py", script);
  return run_command(dir, system_python() + " .check.py " + args, true);
}

// An import of the whole file in the current format: the mapping screen as
// it comes, END on the first address, the summary (and the cut values).
std::string import_all(const std::string& file) {
  return " \"I\" <C-C> \"" + file + "\" <RET> <SNAP> <END> <END> <SNAP> <SPACE>";
}

TEST(TodayFormatsE2E, FormatMenuKeepsTheElevenAndQnbSetKeepsTheDosFormat) {
  TempDir dir;
  // Choose J and save the settings: the QNB.SET of a DOS format.
  QnbRun run = run_qnb_in(dir.path, std::string(k_install) + "\"T\" \"F\" \"J\" <ESC> <ESC> \"Y\" \"Y\" <SPACE>", k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  const std::string dos_set = read_bytes(dir / "QNB.SET");
  ASSERT_FALSE(dos_set.empty());
  fs::remove(dir / "QNB.SET");
  run = run_qnb_in(dir.path,
                   "\"T\" \"F\" \"J\" \"F\" <SNAP> \"L\" <SNAP> \"F\" \"M\" <SNAP> <ESC> <ESC> \"Y\" \"Y\" <SPACE>",
                   k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  const ScreenDump& menu = run.snap(1);
  EXPECT_NE(row(menu, 3).find("TRANSFER FILE FORMAT"), std::string::npos);
  EXPECT_NE(row(menu, 6).find("A = WordPerfect"), std::string::npos);
  EXPECT_NE(row(menu, 16).find("K = Quenby 1.x"), std::string::npos);
  EXPECT_NE(row(menu, 17).find("L = CSV with header (UTF-8)"), std::string::npos);
  EXPECT_NE(row(menu, 18).find("M = vCard"), std::string::npos);
  EXPECT_NE(row(menu, 20).find("ESC to Exit"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 7).find("[CSV with header]"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 7).find("[vCard]"), std::string::npos);
  // QNB.SET holds J, byte for byte what it held before; our file the new choice.
  EXPECT_EQ(read_bytes(dir / "QNB.SET"), dos_set);
  EXPECT_NE(read_bytes(dir / "QNBPLUS.CFG").find("transfer.format=vcard\n"), std::string::npos);
  // The next run starts with it; a damaged value means the DOS format.
  run = run_qnb_in(dir.path, "\"T\" <SNAP>" + std::string(k_quit), k_options);
  EXPECT_NE(row(run.snap(1), 7).find("[vCard]"), std::string::npos);
  write_file(dir / "QNBPLUS.CFG", "transfer.format=v\xFF\n");
  run = run_qnb_in(dir.path, "\"T\" <SNAP>" + std::string(k_quit), k_options);
  EXPECT_NE(row(run.snap(1), 7).find("[ASCII Delimited]"), std::string::npos);
}

TEST(TodayFormatsE2E, FilesOfOtherProgramsImport) {
  TempDir dir;
  for (const char* f : {"EXCEL.CSV", "EXCELTAB.TXT", "SEMI1252.CSV", "GOOGLE.CSV", "OUTLOOK.CSV"}) copy_fixture(dir.path, f);
  const std::string keys = std::string(k_install) + "\"T\" \"F\" \"L\"" + import_all("EXCEL.CSV") +
                           import_all("EXCELTAB.TXT") + import_all("SEMI1252.CSV") + import_all("GOOGLE.CSV") +
                           " <SNAP> <SPACE>" + import_all("OUTLOOK.CSV") + k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  // The mapping screen: each column's name, first value and field.
  const ScreenDump& map = run.snap(1);
  EXPECT_NE(row(map, 3).find("IMPORT ADDRESSES"), std::string::npos);
  EXPECT_EQ(row(map, 7), map_line("First Name", "John", "First Name"));
  EXPECT_EQ(row(map, 9), map_line("Street", "1 Main St Apt 4", "Street 1"));
  EXPECT_EQ(row(map, 13), map_line("Phone", "(217) 555-0100", "Phone (split)"));
  EXPECT_EQ(row(map, 14), map_line("Notes", "Likes \"big\" print", "Comment 1"));
  EXPECT_EQ(box_text(run.snap(2)), "Imported 3 addresses into database");
  EXPECT_EQ(box_text(run.snap(4)), "Imported 3 addresses into database");
  EXPECT_EQ(box_text(run.snap(6)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(8)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(9)), "3 values were longer than their fields: see IMPORT.LOG");
  EXPECT_EQ(box_text(run.snap(11)), "Imported 1 addresses into database");

  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(chains_problem(db), "");
  ASSERT_EQ(next_address_number(db), 12u);
  const std::string excel[] = {
      "|John||Smith|1 Main St|Springfield|IL|627011234|2175550100||Apt 4||Likes \"big\" print||",
      "|Jos\x82||M\x81ller|22 Elm St|San Jos\x82, CA|CA|95112|4085550199||||Says \"hi\", likes golf|Second line|",
      "|Anna||Dvor\xA0k||Boston|MA|02134|   5550101||||||",
  };
  for (unsigned n = 1; n <= 3; ++n) {
    EXPECT_EQ(address(db, n), excel[n - 1]) << "excel " << n;
    EXPECT_EQ(address(db, n + 3), excel[n - 1]) << "excel-tab " << n;
  }
  EXPECT_EQ(address(db, 7), "|Fran\x87oise||M\x81ller||K\x94ln||50667|||||||");
  EXPECT_EQ(address(db, 8), "|Ren\x82" "e||\x8F" "berg||Malm\x94||21120|||||||");
  EXPECT_EQ(address(db, 9), "Dr.|Mary|Q|Jones|9 Lake Shore Dr|Chicago|IL|60611|3125550123||||Met at the \"fair\"; call after||");
  EXPECT_EQ(address(db, 10), "|Pat||Lee|||||2125550188||||||");
  EXPECT_EQ(address(db, 11),
            "Mr.|Ren\x82|J|Fa\x87" "ade|12 Oak Ln|Austin|TX|787014321|5125550142||Unit 3|Building C|Prefers mail to email||");
  EXPECT_EQ(read_bytes(dir / "IMPORT.LOG"),
            "Values longer than their fields, cut to fit, in GOOGLE.CSV\n"
            "record 1 (line 2), column \"Additional Name\": Quinn\n"
            "record 1 (line 2), column \"Notes\": Met at the \"fair\"; call after 5\n"
            "record 1 (line 2), column \"Phone 1 - Value\": +1 312-555-0123 ::: +1 312-555-0456\n");
}

TEST(TodayFormatsE2E, VcardsOfOtherProgramsImport) {
  TempDir dir;
  copy_fixture(dir.path, "VOBJ30.VCF");
  copy_fixture(dir.path, "PHONE21.VCF");
  const std::string keys = std::string(k_install) + "\"T\" \"F\" \"M\"" + import_all("VOBJ30.VCF") +
                           import_all("PHONE21.VCF") + k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_EQ(row(run.snap(1), 7), map_line("Name Prefix", "Fr.", "Title"));
  EXPECT_EQ(row(run.snap(1), 13), map_line("Organization", "Parish; of St. Mary", "(skip)"));
  EXPECT_EQ(box_text(run.snap(2)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(4)), "Imported 2 addresses into database");
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(chains_problem(db), "");
  EXPECT_EQ(address(db, 1),
            "Fr.|Sean|P|O'Brien|77 Home Rd|Troy|NY|121805555|5185550177||Apt 9||Semicolons; commas, and|a second line|");
  EXPECT_EQ(address(db, 2), "|Yuko||Nakamura|||||6465550111||||||");
  EXPECT_EQ(address(db, 3),
            "|Luc\xA1" "a||Gar\x87\xA1" "a|100 Biscayne Blvd|Miami|FL|33132|3055550122||Suite 200||Call on Sundays||");
  EXPECT_EQ(address(db, 4), "|Chidi||Okafor|||||4045550133||||||");
  EXPECT_FALSE(fs::exists(dir / "IMPORT.LOG"));
}

TEST(TodayFormatsE2E, MappingIsChangedAndRememberedForTheSameHeader) {
  TempDir dir;
  const std::string file = "Surname,Company,Given Name\r\nSmith,Acme,John\r\nJones,Bolt,Mary\r\n";
  write_file(dir / "A.CSV", file);
  write_file(dir / "B.CSV", file);
  // Company to Title (one step right from skip), Given skipped with DEL.
  const std::string keys = std::string(k_install) + "\"T\" \"F\" \"L\" \"I\" \"A.CSV\" <RET> <SNAP> <DOWN> <RIGHT>"
                           " <DOWN> <DEL> <SNAP> <END> <END> <SPACE>" +
                           " \"I\" <C-C> \"B.CSV\" <RET> <SNAP> <END> <END> <SPACE>" + k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_EQ(row(run.snap(1), 7), map_line("Surname", "Smith", "Last Name"));
  EXPECT_EQ(row(run.snap(1), 8), map_line("Company", "Acme", "(skip)"));
  EXPECT_EQ(row(run.snap(1), 9), map_line("Given Name", "John", "First Name"));
  EXPECT_EQ(row(run.snap(2), 8), map_line("Company", "Acme", "Title"));
  EXPECT_EQ(row(run.snap(2), 9), map_line("Given Name", "John", "(skip)"));
  EXPECT_NE(row(run.snap(2), 22).find("Column 3 of 3"), std::string::npos);
  EXPECT_EQ(row(run.snap(3), 8), map_line("Company", "Acme", "Title"));  // remembered
  EXPECT_EQ(row(run.snap(3), 9), map_line("Given Name", "John", "(skip)"));
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(address(db, 1), "Acme|||Smith|||||||||||");
  EXPECT_EQ(address(db, 4), "Bolt|||Jones|||||||||||");
  EXPECT_EQ(read_bytes(dir / "QNBPLUS.MAP"), "4,1,0\tSurname\tCompany\tGiven Name\n");
}

// Addresses whose texts catch a writer or reader that loses a byte.
std::vector<AddressForm> tricky_people() {
  const auto form = [](std::initializer_list<std::pair<int, std::string>> fields) {
    AddressForm f = blank_form();
    static constexpr int k_offset[] = {0, 0, 10, 25, 26, 46, 76, 106, 136, 156, 158, 163, 167, 170, 173, 177, 178, 179, 180, 181, 211, 241};
    for (const auto& [field, text] : fields)
      std::copy(text.begin(), text.end(), f.begin() + k_offset[field]);
    return f;
  };
  return {
      form({{1, "Dr."}, {2, "John \"Jack\""}, {3, "Q"}, {4, "O'Brien, Jr."}, {5, "1 Main St; Apt 4"}, {6, "Rear"},
            {8, "Springfield"}, {9, "IL"}, {10, "62701"}, {11, "1234"}, {12, "217"}, {13, "555"}, {14, "0100"},
            {15, "A"}, {17, "C"}, {19, "Says \"hi\", likes golf"}, {20, "semi;colon\\back"}, {21, "third line"}}),
      form({{2, "Jos\x82"}, {4, "M\x81ller-Pe\xA4" "a"}, {7, "only line 3"}, {8, "K\x94ln"}, {13, "555"}, {14, "0199"},
            {20, "second comment only"}, {18, "Z"}}),
      form({{4, "  Leading"}, {10, "02134"}, {21, ",;\\\"'"}}),
  };
}

// Everything an address stores, long fields by their text.
std::string stored(const DbFiles& db, unsigned n) {
  std::string s = record(db, n).substr(0, 121);
  for (int i = 0; i < 5; ++i) s += "|" + long_field(db, n, i);
  return s;
}

TEST(TodayFormatsE2E, ExportReadByOtherProgramsAndImportedBackByteForByte) {
  TempDir dir;
  const std::vector<AddressForm> people = tricky_people();
  build_database(dir.path, people);
  write_file(dir / "ALL.LST", list_file({1, 0, 2, 3}));
  const std::string keys =
      "\"T\" \"F\" \"L\" \"E\" \"OUT\" <RET> \"ALL\" <RET> \"N\" <SNAP> <SPACE>"
      " \"F\" \"M\" \"E\" \"OUT\" <RET> \"ALL\" <RET> <SNAP> <SPACE>"
      " \"F\" \"L\"" + import_all("OUT.CSV") + " \"F\" \"M\"" + import_all("OUT.VCF") + k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_EQ(box_text(run.snap(1)), "Finished exporting list");
  EXPECT_EQ(box_text(run.snap(2)), "Finished exporting list");

  const std::string csv = read_bytes(dir / "OUT.CSV");
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(csv.substr(3, csv.find("\r\n") - 3),
            "Title,First Name,Middle Initial,Last Name,Street 1,Street 2,Street 3,City,State,Zip,Zip Extension,"
            "Area Code,Exchange,Number,List 1,List 2,List 3,List 4,Comment 1,Comment 2,Comment 3");
  EXPECT_NE(csv.find("\r\nDr.,\"John \"\"Jack\"\"\",Q,\"O'Brien, Jr.\",1 Main St; Apt 4,Rear,,Springfield,IL,62701,1234,"
                     "217,555,0100,A,,C,,\"Says \"\"hi\"\", likes golf\",semi;colon\\back,third line\r\n"),
            std::string::npos);
  EXPECT_EQ(csv.find('\x1a'), std::string::npos);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");

  // Python's csv module reads the fields as they are stored.
  EXPECT_EQ(python(dir.path,
                   "import csv, sys\n"
                   "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
                   "print(len(rows), rows[0][3], rows[1][1], rows[1][3], rows[1][18], rows[2][3], repr(rows[3][3]), rows[3][20])\n",
                   "OUT.CSV"),
            "4 Last Name John \"Jack\" O'Brien, Jr. Says \"hi\", likes golf M\u00fcller-Pe\u00f1a '  Leading' ,;\\\"'\n");
  // python3-vobject parses every card.
  EXPECT_EQ(python(dir.path,
                   "import vobject, sys\n"
                   "for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):\n"
                   "    n = c.n.value\n"
                   "    adr = c.adr.value.street.replace(chr(10), '/') if hasattr(c, 'adr') else ''\n"
                   "    tel = c.tel.value if hasattr(c, 'tel') else ''\n"
                   "    note = c.note.value.replace(chr(10), '/') if hasattr(c, 'note') else ''\n"
                   "    print(c.version.value, c.fn.value, '|', n.family, '|', n.given, '|', adr, '|', tel, '|', note)\n",
                   "OUT.VCF"),
            "4.0 Dr. John \"Jack\" Q O'Brien, Jr. | O'Brien, Jr. | John \"Jack\" | 1 Main St; Apt 4/Rear | 217-555-0100 | "
            "Says \"hi\", likes golf/semi;colon\\back/third line\n"
            "4.0 Jos\u00e9 M\u00fcller-Pe\u00f1a | M\u00fcller-Pe\u00f1a | Jos\u00e9 | //only line 3 | -555-0199 | /second comment only\n"
            "4.0   Leading |   Leading |  |  |  | //,;\\\"'\n");

  // Imported back, after the three stored: the same bytes.
  const DbFiles db = read_database(dir.path);
  ASSERT_EQ(next_address_number(db), 10u);
  EXPECT_EQ(chains_problem(db), "");
  for (unsigned n = 1; n <= 3; ++n) {
    EXPECT_EQ(stored(db, n + 3), stored(db, n)) << "csv " << n;
    EXPECT_EQ(stored(db, n + 6), stored(db, n)) << "vcard " << n;
  }
}

TEST(TodayFormatsE2E, KhardListsTheExportedCardsFromAVdir) {
  if (run_command("/", "command -v khard").empty()) GTEST_SKIP() << "khard is not installed";
  TempDir dir;
  build_database(dir.path, tricky_people());
  write_file(dir / "ALL.LST", list_file({1, 2}));
  const QnbRun run =
      run_qnb_in(dir.path, "\"T\" \"F\" \"M\" \"E\" \"OUT\" <RET> \"ALL\" <RET> <SPACE>" + std::string(k_quit), k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  // A vdir holds one card a file.
  const std::string cards = read_bytes(dir / "OUT.VCF");
  fs::create_directories(dir / "book");
  size_t start = 0;
  for (int i = 0; start < cards.size(); ++i) {
    const size_t end = cards.find("END:VCARD\r\n", start) + 11;
    write_file(dir / "book" / ("card" + std::to_string(i) + ".vcf"), cards.substr(start, end - start));
    start = end;
  }
  write_file(dir / "khard.conf", "[addressbooks]\n[[book]]\npath = " + (dir / "book").string() +
                                     "\n[general]\ndefault_action = list\n");
  const std::string env = "HOME='" + dir.path.string() + "' XDG_CONFIG_HOME='" + dir.path.string() + "' ";
  const std::string listed = run_command(dir.path, env + "khard -c khard.conf list --parsable", true);
  EXPECT_NE(listed.find("O'Brien, Jr."), std::string::npos) << listed;
  EXPECT_NE(listed.find("M\u00fcller-Pe\u00f1a"), std::string::npos) << listed;
  const std::string shown = run_command(dir.path, env + "khard -c khard.conf show --format yaml Jack", true);
  for (const char* text : {"217-555-0100", "1 Main St; Apt 4", "Springfield", "62701-1234", "likes golf", "third line"})
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
}

TEST(TodayFormatsE2E, HostileFilesAreRefusedWithAMessage) {
  TempDir dir;
  write_file(dir / "NUL.CSV", std::string("First Name,Last Name\r\nJo\0hn,Smith\r\n", 33));
  write_file(dir / "QUOTE.CSV", "Last Name\r\nSmith\r\n\"Jones\r\nLee\r\n");
  write_file(dir / "COLUMNS.CSV", std::string(9999, ',') + "\r\nx\r\n");
  write_file(dir / "UTF16.CSV", std::string("\xFF\xFEL\0a\0s\0t\0", 10));
  write_file(dir / "EMPTY.CSV", "");
  write_file(dir / "BIGLINE.VCF", "BEGIN:VCARD\r\nN:Ok;One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nNOTE:" +
                                      std::string(1024 * 1024, 'x') + "\r\nEND:VCARD\r\n");
  write_file(dir / "NOCARD.VCF", "just text\r\n");
  {
    std::ofstream big(dir / "LINE.CSV", std::ios::binary);
    big << "Last Name\r\nSmith\r\n";
    const std::string block(1 << 20, 'y');
    for (int i = 0; i < 100; ++i) big << block;
    big << "\r\n";
  }
  std::string keys = std::string(k_install) + "\"T\" \"F\" \"L\"";
  for (const char* f : {"NUL.CSV", "QUOTE.CSV", "COLUMNS.CSV", "UTF16.CSV", "EMPTY.CSV", "LINE.CSV"})
    keys += std::string(" \"I\" <C-C> \"") + f + "\" <RET> <SNAP> <ESC>";
  keys += " \"F\" \"M\"";
  for (const char* f : {"BIGLINE.VCF", "NOCARD.VCF"}) keys += std::string(" \"I\" <C-C> \"") + f + "\" <RET> <SNAP> <ESC>";
  const QnbRun run = run_qnb_in(dir.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  const char* const want[] = {
      "The IMPORT file holds NUL bytes: it is no text file",
      "Line 3: a quote that is never closed",
      "Line 1: more than 1,000 columns",
      "The IMPORT file is UTF-16: save it as UTF-8",
      "The IMPORT file is empty",
      "Line 3: a record longer than 1,000,000 bytes",
      "Line 5: a line longer than 1,000,000 bytes",
      "No vCard found in the IMPORT file",
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box_text(run.snap(i + 1)), want[i]) << i;
  // Nothing was added.
  EXPECT_EQ(next_address_number(read_database(dir.path)), 1u);
}

TEST(TodayFormatsE2E, BlankRecordsOfTheCommaAndMergeFamiliesAddNothing) {
  TempDir dir;
  write_file(dir / "IN.QNB", "\"\",\"John\",\"\",\"Smith\"\r\n\r\n\" \",\" \",\" \"\r\n\"\",\"Ann\",\"\",\"Lee\"\r\n\r\n\x1a");
  write_file(dir / "IN.SF", "\x12\n\x12\n\x05\nMary\x12\nJones\x12\n\x05\n\x1a");
  const std::string keys = std::string(k_install) +
                           "\"T\" \"F\" \"J\" \"I\" \"IN.QNB\" <RET> \"N\" <END> <SNAP> <SPACE>"
                           " \"F\" \"A\" \"I\" <C-C> \"IN.SF\" <RET> \"Y\" <RET> \"1\" <RET> <RET> \"2\" <END> <END> <SNAP> <SPACE>" +
                           k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_EQ(box_text(run.snap(1)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(2)), "Imported 1 addresses into database");
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(next_address_number(db), 4u);
  EXPECT_EQ(address(db, 2), "|Ann||Lee|||||||||||");
  EXPECT_EQ(address(db, 3), "|Mary||Jones|||||||||||");
}

}  // namespace

namespace {

TEST(TodayFormatsE2E, ReviewDuplicatesAndUndoAsForEveryFormat) {
  TempDir dir;
  write_file(dir / "P.CSV",
             "First Name,Last Name,ZIP\r\nJohn,Smith,62701\r\nMary,Jones,02134\r\nJohn,Smith,62701\r\nAnn,Lee,\r\n");
  const std::string keys = std::string(k_install) +
                           "\"T\" \"D\" \"Y\" <SPACE> \"F\" \"L\" \"I\" \"P.CSV\" <RET> <END>"
                           // John added, Mary skipped, then the rest: John again is a duplicate, refused.
                           " <SNAP> <F1> <SNAP> <F2> <SNAP> <END> <SNAP> \"N\" <SNAP> <F1> <SNAP> <SPACE>"
                           " \"U\" \"Y\" <SNAP> <SPACE>" +
                           std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_NE(row(run.snap(1), 3).find("Importing Address #1"), std::string::npos);
  EXPECT_NE(row(run.snap(1), 7).find("[John"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 7).find("[Mary"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 7).find("[John"), std::string::npos);  // the third row
  EXPECT_EQ(box_text(run.snap(4)), "Detected as a duplicate address");
  EXPECT_NE(row(run.snap(5), 7).find("[Ann"), std::string::npos);  // review mode again
  EXPECT_EQ(box_text(run.snap(6)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(7)), "Previous IMPORT undone");
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(next_address_number(db), 1u);
  EXPECT_EQ(status(db, 1), 2u);
  EXPECT_EQ(status(db, 2), 2u);
  EXPECT_EQ(chains_problem(db), "");
}

}  // namespace
