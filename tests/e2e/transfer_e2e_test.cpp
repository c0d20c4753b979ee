// The Transfer Manager through the real program on the headless console:
// importing files of each family and from other programs, the review keys,
// duplicates, Undo Import, and files that are damaged or hostile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/db_check.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"
#include "tests/lists/list_bytes.h"

namespace fs = std::filesystem;
using namespace db_check;

namespace {

// Shared by the tests: MAIL is the program's argument and QNB_FREE_BYTES goes into its
// environment. It is const, so a test that needs other settings changes its own copy, as the /X
// and UTF-8 export tests do.
const QnbOptions k_options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

// qnb MAIL on an empty directory: install it for 100 addresses.
constexpr const char* k_install = "\"Y\" <RET> \"100\" <END> <SPACE> <SPACE> ";
// From the Transfer Manager menu to the end of the program.
constexpr const char* k_quit = " <ESC> <ESC> \"N\" \"Y\" <SPACE>";

// Makes one comma record. An empty string still becomes a pair of quotes, which holds its place in
// the field order: quoted({"", "Ann"}) gives "","Ann" and CR LF.
std::string quoted(std::initializer_list<const char*> fields) {
  std::string out;
  // The comma depends on whether anything has been written yet, not on the field's text, so a
  // record that starts with an empty field is still separated correctly.
  for (const char* f : fields) out += std::string(out.empty() ? "" : ",") + "\"" + f + "\"";
  return out + "\r\n";
}

// A record of the default fixed layout: the 21 fields at their widths.
std::string fixed_record(std::initializer_list<std::pair<int, const char*>> fields) {
  // Widths of fields 1 to 21 in file order. They add up to 271 characters, and fields 1 to 18 to
  // 181, a sum the Quenby1 test relies on. Changing a width moves the later fields and breaks the
  // offsets used in the export tests.
  static constexpr int k_width[] = {10, 15, 1, 20, 30, 30, 30, 20, 2, 5, 4, 3, 3, 4, 1, 1, 1, 1, 30, 30, 30};
  std::string out;
  for (int f = 1; f <= 21; ++f) {
    std::string text;
    // Fields are named by number from 1, so a caller lists just those it needs. A number not
    // listed leaves text empty, and if one is listed twice the last wins.
    for (const auto& [field, t] : fields)
      if (field == f) text = t;
    // Pads with spaces on the right, and cuts a text longer than its field, so the columns after
    // it stay in place. "Kim" in field 2 becomes Kim and 12 spaces.
    text.resize(static_cast<size_t>(k_width[f - 1]), ' ');
    out += text;
  }
  return out + "\r\n";
}

// Runs three imports in one session, then two undos. Each <SNAP> in the keys saves a screen, and
// run.snap(n) counts them from 1, so adding or removing a <SNAP> shifts the number of those after
// it.
TEST(TransferE2E, NewUserImportsCommaMergeAndFixedFilesAndUndoes) {
  TempDir dir;
  // Comma: CR LF lines and the Ctrl-Z of a DOS program; a quoted comma, code
  // page 437 letters, fields longer than their boxes.
  write_file(dir / "PEOPLE.CSV",
             quoted({"Mr", "John", "Q", "Smith", "1 Main St", "Apt 2", " ", "Boston", "MA", "02134", "1234", "617",
                     "555", "0101", "A", " ", " ", " ", "first comment", " ", " "}) +
                 quoted({"Ms", "Mary", " ", "Jones", "2 Elm St"}) +
                 "\"Dr\",\"Jos\x82\",\" \",\"Garc\xA1" "a\",\"3 Oak Rd\",\" \",\" \",\"San Antonio\",\"TX\",\"78201\"\r\n" +
                 quoted({"Professor X", "Charles", "F", "Xavier-Lehnsherr-Summers", "1407 Graymalkin Lane, Salem Center"}) +
                 "\x1a");
  // Merge: first name, last name, zip code and extension; John Smith again.
  write_file(dir / "NAMES.SF",
             "John\x12\nSmith\x12\n02134\x12\n1234\x12\n\x05\nAnn\x12\nLee\x12\n90210\x12\n\x12\n\x05\n\x1a");
  // The second record stops after the last name. Ten blanks stand for the title, Lou is padded to
  // 15, one blank is the middle initial, and Reed starts at offset 26. The fields it lacks must
  // import as blank.
  write_file(dir / "FIXED.QNB", fixed_record({{2, "Kim"}, {4, "Park"}, {8, "Seattle"}, {9, "WA"}, {19, "fixed comment"}}) +
                                    "          Lou             Reed\r\n\x1a");
  // In the review, <F1> imports the address shown, <F2> skips it and <END> imports the rest
  // without showing them. Mary is skipped, so four records give three addresses. In the merge
  // import the duplicate stops the run after <END>, and the answer N drops John Smith.
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"I\" \"PEOPLE.CSV\" <RET> \"N\" <SNAP> <F1> <SNAP> <F2> <SNAP> <END> <SNAP> <SPACE>"
      // Duplicate checking on; the merge file with an order of four fields.
      " \"D\" \"Y\" <SPACE> \"F\" \"A\" \"I\" <C-C> \"NAMES.SF\" <RET>"
      " \"Y\" <RET> \"1\" <RET> <RET> \"2\" <RET> <RET> <RET> <RET> <RET> <RET> \"3\" <RET> \"4\" <SNAP> <END>"
      " <SNAP> <END> <SNAP> \"N\" <SNAP> <F1> <SNAP> <SPACE>"
      // The fixed file: every field, the sizes as they are.
      " \"F\" \"I\" \"I\" <C-C> \"FIXED.QNB\" <RET> \"Y\" <CHOME> <END> <SNAP> \"N\" <END> <SNAP> <SPACE>"
      // Undo twice.
      " \"U\" <SNAP> \"Y\" <SNAP> <SPACE> \"U\" \"Y\" <SNAP> <SPACE>" +
      k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 3).find("Importing Address #1"), std::string::npos);
  EXPECT_NE(row(run.snap(1), 7).find("[Mr        ] [John           ]   [Q]   [Smith               ]"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 7).find("[Mary"), std::string::npos);
  // The number counts the addresses imported, not the records read: this is the third record of
  // the file, but the second to be stored.
  EXPECT_NE(row(run.snap(3), 3).find("Importing Address #2"), std::string::npos);  // Mary was skipped
  EXPECT_NE(row(run.snap(3), 7).find("[Jos\u00e9           ]   [ ]   [Garc\u00eda"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(4)), "Imported 3 addresses into database");
  EXPECT_NE(row(run.snap(5), 7).find("{1 }                {  }  {2 }"), std::string::npos);
  EXPECT_NE(row(run.snap(5), 12).find("ZIP CODE {3 }   -{4 }"), std::string::npos);
  EXPECT_NE(row(run.snap(6), 7).find("[John"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(7)), "Detected as a duplicate address");
  EXPECT_EQ(bells(run.snap(7)), 1);
  EXPECT_NE(row(run.snap(8), 7).find("[Ann"), std::string::npos);  // shown: review mode is on again
  EXPECT_EQ(box_text(run.snap(9)), "Imported 1 addresses into database");
  EXPECT_EQ(box_text(run.snap(10)), "Do you want to change the size of fields to import (N/y)?");
  EXPECT_EQ(box_text(run.snap(11)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(12)), "Do you want to UNDO the previous IMPORT (N/y)?");
  EXPECT_EQ(box_text(run.snap(13)), "Previous IMPORT undone");
  EXPECT_EQ(box_text(run.snap(14)), "Previous IMPORT undone");

  const DbFiles db = read_database(dir.path);
  // Four addresses remain: three from the comma file and Ann Lee from the merge file. The fixed
  // file had taken 5 and 6, and as they were the last in the database the undo gives 5 out again.
  EXPECT_EQ(next_address_number(db), 5u);  // the fixed file's two are undone
  EXPECT_EQ(change_counter(db), 5u);       // three imports, two undos
  EXPECT_EQ(chains_problem(db), "");
  // Smith, Garc\xA1a, Xavier-Lehnsherr-Sum and Lee. Park and Reed went with the undone import.
  EXPECT_EQ(unique_lastnames(db), 4u);
  // Undo leaves the records in the file: six are still there although the next number is 5. The
  // loop below can therefore read 5 and 6 as well.
  ASSERT_EQ(records_in_file(db), 6u);
  // Fields are cut to their boxes: "Professor X" to 10 characters, whose trailing blank is then
  // gone, the long last name to 20 and the street to 30. Zip code and extension are joined as
  // 021341234, and the three phone parts as 6175550101.
  const char* const want[] = {
      "Mr|John|Q|Smith|1 Main St|Boston|MA|021341234|6175550101|A|Apt 2||first comment||",
      "Dr|Jos\x82||Garc\xA1" "a|3 Oak Rd|San Antonio|TX|78201|||||||",
      "Professor|Charles|F|Xavier-Lehnsherr-Sum|1407 Graymalkin Lane, Salem Ce||||||||||",
      "|Ann||Lee||||90210|||||||",
      "|Kim||Park||Seattle|WA||||||fixed comment||",
      "|Lou||Reed|||||||||||",
  };
  for (unsigned n = 1; n <= 6; ++n) {
    EXPECT_EQ(address(db, n), want[n - 1]) << n;
    // Status 0 is an address in use and 2 one taken out by the undo. Its text stays readable,
    // which is why 5 and 6 are compared with their full contents too.
    EXPECT_EQ(status(db, n), n <= 4 ? 0u : 2u) << n;
  }
  // Three long texts were stored: "Apt 2", "first comment" and "fixed comment". The last belongs
  // to an undone address, and the number is not lowered for it.
  EXPECT_EQ(next_long_field(db), 4u);
}

// The first file fills the database and the second is checked against it. Under /X a duplicate is
// dropped silently, so the keys hold no answer for one; a question here would put the rest of the
// keys out of step.
TEST(TransferE2E, DuplicatesSkippedWithoutAQuestionUnderX) {
  TempDir dir;
  // JOHN Smith at "1 Other St" matches John Smith at "1 Main St": letter case is ignored and both
  // streets begin with 1. "9 Main St" begins with 9, so that John Smith is new. Bob Lee shares
  // just the last name with Ann.
  write_file(dir / "FIRST.QNB", quoted({"", "John", "", "Smith", "1 Main St"}) + quoted({"", "Ann", "", "Lee"}));
  // Under /X the street's first character decides too: only the first is a duplicate.
  write_file(dir / "SECOND.QNB", quoted({"", "JOHN", "", "Smith", "1 Other St"}) +
                                     quoted({"", "John", "", "Smith", "9 Main St"}) + quoted({"", "Bob", "", "Lee"}));
  QnbOptions options = k_options;
  options.args = {"/X", "MAIL"};
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"D\" \"Y\" <SPACE> \"I\" \"FIRST\" <RET> \"N\" <END> <SNAP> <SPACE>"
      // A blank location offers the files of the format's extension.
      " \"I\" <C-C> <RET> <SNAP> <RIGHT> <RET> \"N\" <END> <SNAP> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Imported 2 addresses into database");
  EXPECT_NE(row(run.snap(2), 1).find("Select the IMPORT file you wish to import:"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 5).find("FIRST     SECOND"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(3)), "Imported 2 addresses into database");
  // The same kind of duplicate rings the bell once in the test above, where the program stops to
  // ask.
  EXPECT_EQ(bells(run.snap(3)), 0);
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(next_address_number(db), 5u);
  EXPECT_EQ(address(db, 3), "|John||Smith|9 Main St||||||||||");
  EXPECT_EQ(address(db, 4), "|Bob||Lee|||||||||||");
  EXPECT_EQ(chains_problem(db), "");
}

// The worksheet's first row holds column headings, which arrive as an ordinary record. The keys
// skip it with <F2> so that the four people below it are numbered 1 to 4.
TEST(TransferE2E, LotusWorksheetFromAnotherProgramWithAColumnMap) {
  TempDir dir;
  // The copy keeps its lower-case name while the keys type PEOPLE without an extension, so the
  // program has to find it whatever the case and add the extension itself.
  fs::copy_file(QNB_TEST_DATA "/transfer/fixtures/people.wk1", dir / "people.wk1");
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"E\" \"I\" \"PEOPLE\" <RET> <SNAP>"
      // Title A, first name B, last name C, city D, state E, zip code F.
      " \"a\" <RET> \"B\" <RET> <RET> \"c\" <RET> <RET> <RET> <RET> \"D\" <RET> \"E\" <RET> \"F\" <SNAP> <END>"
      " <SNAP> <F2> <SNAP> <END> <SNAP> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 21).find("Indicate which Lotus 1-2-3 columns you want to import by placing the"),
            std::string::npos);
  EXPECT_NE(row(run.snap(1), 24).find("END = Import            ESC = Quit"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(1)), "");  // no question before the columns
  // Column letters are shown as typed, small or capital, and both forms select the column, as the
  // reviewed records below show.
  EXPECT_NE(row(run.snap(2), 7).find("{a }         {B }                {  }  {c }"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 7).find("[Title     ] [First          ]   [ ]   [Last"), std::string::npos);
  EXPECT_NE(row(run.snap(4), 7).find("[Mr        ] [John           ]   [ ]   [Smith"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(5)), "Imported 4 addresses into database");
  const DbFiles db = read_database(dir.path);
  ASSERT_EQ(next_address_number(db), 5u);
  const char* const want[] = {
      "Mr|John||Smith||Boston|MA|02134|||||||",  // the number cells are not imported
      "Ms|Mary||O'Neil||New York|NY|10001|||||||",
      "Dr|Jose||Garcia||San Antonio|TX|78201|||||||",
      "|Ann||Lee|||CA||||||||",
  };
  for (unsigned n = 1; n <= 4; ++n) EXPECT_EQ(address(db, n), want[n - 1]) << n;
  EXPECT_EQ(chains_problem(db), "");
}

// No character set is given in the options, so the program has to tell UTF-8 from the bytes
// themselves. The same line is imported with and without the mark and must give two equal
// addresses.
TEST(TransferE2E, Utf8FilesWithAndWithoutAMarkImportAsCodePage437) {
  TempDir dir;
  const std::string line = quoted({"", "Jos\u00e9", "", "M\u00fcller", "Erd\u0151s utca", "", "", "Pe\u00f1a"});
  write_file(dir / "MARKED.QNB", "\xEF\xBB\xBF" + line);
  write_file(dir / "PLAIN.QNB", line);
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"I\" \"MARKED\" <RET> \"N\" <END> <SPACE> \"I\" <C-C> \"PLAIN\" <RET> \"N\" <END> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  const DbFiles db = read_database(dir.path);
  ASSERT_EQ(next_address_number(db), 3u);
  for (unsigned n = 1; n <= 2; ++n) EXPECT_EQ(address(db, n), "|Jos\x82||M\x81ller|Erdos utca|Pe\xA4" "a|||||||||") << n;
}

// Each case gets its own directory and database. What was read before the damage must be kept, and
// the database must stay consistent.
TEST(TransferE2E, DamagedAndHostileImportFiles) {
  const std::string wk1 = read_bytes(QNB_TEST_DATA "/transfer/fixtures/people.wk1");
  // Worksheet numbers are 16 bits with the low byte first, so 900 becomes 84 03 in hex.
  const auto le16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  // Builds a worksheet label record: type 15, the body's length, then a format byte, column, row,
  // an apostrophe for left alignment, the text and a zero byte. Column and row count from 0. For
  // label(0, 0, "Al") the body is 9 bytes and the record 13.
  const auto label = [&](unsigned col, unsigned row_number, const std::string& text) {
    const std::string body = std::string(1, '\xFF') + le16(col) + le16(row_number) + "'" + text + std::string(1, '\0');
    return le16(15) + le16(static_cast<unsigned>(body.size())) + body;
  };
  // One complete merge record: 21 fields that each end in Ctrl-R and a line feed, then the Ctrl-E
  // that ends the record. Its case puts a bad record between two of these; the import stops there,
  // so just the first is added.
  std::string merge_ok;
  for (int i = 0; i < 21; ++i) merge_ok += "a\x12\n";
  merge_ok += "\x05\n";
  // Counts follow from the bytes. The binary text has two line feeds in its 20 bytes, hence two
  // addresses, and text without a terminator gives none. The worksheet with a bad length yields
  // five: the heading row, which nobody skips here, and four people.
  struct Case {
    const char* what;
    const char* file;
    // Contents may hold zero bytes, so a case with them in a literal passes the length as well;
    // otherwise the string would end at the first one.
    std::string bytes;
    const char* format_and_order;  // keys from the format letter to the review screen
    const char* keys;              // from there to the Transfer Manager menu
    // One entry for each <SNAP> in the keys, in the same order. A case that stops on an error has
    // two: the error, then the count after <ESC>.
    std::vector<std::string> boxes;  // what the snaps show
    // Addresses in the database afterwards. As numbering starts at 1, the next free number must be
    // one more than this.
    unsigned added;
  } const cases[] = {
      {"an empty file", "E.QNB", "", "\"J\" \"I\" \"E\" <RET> \"N\"", "<SNAP> <SPACE>",
       {"Imported 0 addresses into database"}, 0},
      {"binary bytes read as text", "B.QNB", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20),
       "\"J\" \"I\" \"B\" <RET> \"N\"", "<END> <SNAP> <SPACE>", {"Imported 2 addresses into database"}, 2},
      {"no terminator at all", "N.QNB", std::string(5000, 'x'), "\"J\" \"I\" \"N\" <RET> \"N\"", "<SNAP> <SPACE>",
       {"Imported 0 addresses into database"}, 0},
      {"a record of 100,000 bytes", "L.QNB", "ok\r\n" + std::string(100000, 'x') + "\n",
       "\"J\" \"I\" \"L\" <RET> \"N\"", "<END> <SNAP> <ESC> <SNAP> <SPACE>",
       {"Incorrect field specifications", "Imported 1 addresses into database"}, 1},
      {"a merge field that runs to the Ctrl-E", "M.SF", merge_ok + "John\x05\n" + merge_ok,
       "\"A\" \"I\" \"M\" <RET> \"N\"", "<END> <SNAP> <ESC> <SNAP> <SPACE>",
       {"Incorrect field specifications", "Imported 1 addresses into database"}, 1},
      {"a worksheet cut off in a row", "T.WK1", wk1.substr(0, 300), "\"E\" \"I\" \"T\" <RET> \"a\" <RET> \"b\" <END>",
       "<END> <SNAP> <SPACE>", {"Imported 3 addresses into database"}, 3},
      {"a record length past the worksheet's end", "P.WK1", wk1 + le16(15) + le16(900) + "\xFF\0\0\x09\0'x",
       "\"E\" \"I\" \"P\" <RET> \"a\" <RET> \"b\" <END>", "<END> <SNAP> <SPACE>",
       {"Imported 5 addresses into database"}, 5},
      {"cells in columns past Z", "Z.WK1", label(0, 0, "Al") + label(26, 0, "AA") + label(255, 0, "IV") + label(0, 1, "Bo"),
       "\"E\" \"I\" \"Z\" <RET> \"a\" <RET> \"b\" <END>", "<END> <SNAP> <SPACE>",
       {"Imported 2 addresses into database"}, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / c.file, c.bytes);
    const std::string keys = std::string(k_install) + "\"T\" \"F\" " + c.format_and_order + " " + c.keys + k_quit;
    const QnbRun run = run_qnb_in(dir.path, keys, k_options);
    // An ASSERT that fails here ends the whole test, so the cases after it do not run; the EXPECT
    // lines below let the loop go on.
    ASSERT_EQ(run.exit_code, 0) << c.what;
    // Must come before the loop, which asks for one screen per expected box.
    ASSERT_GE(run.dumps.size(), c.boxes.size()) << c.what;
    for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(box_text(run.snap(i + 1)), c.boxes[i]) << c.what;
    const DbFiles db = read_database(dir.path);
    EXPECT_EQ(next_address_number(db), 1 + c.added) << c.what;
    EXPECT_EQ(records_in_file(db), c.added) << c.what;
    EXPECT_EQ(chains_problem(db), "") << c.what;
  }
}

// Undo before an import has nothing to do. Ann and Bob then get numbers 1 and 2 from the file, and
// Cy gets 3 by hand, so the undone numbers lie below one still in use.
TEST(TransferE2E, UndoImportKeepsAddressesAddedAfterIt) {
  TempDir dir;
  write_file(dir / "TWO.QNB", quoted({"", "Ann", "", "Lee"}) + quoted({"", "Bob", "", "Lee"}));
  const std::string keys = std::string(k_install) +
      "\"T\" \"U\" <SNAP> <ESC> \"F\" \"J\" \"I\" \"TWO\" <RET> \"N\" <END> <SPACE> <ESC>"
      // An address added after the import.
      " \"A\" \"A\" <RET> \"cy\" <RET> <RET> \"lee\" <END> <ESC> <ESC>"
      " \"T\" \"U\" \"Y\" <SNAP> <SPACE> \"U\" \"N\" <SNAP> <SPACE> \"U\" \"Y\" <SNAP> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Nothing to UNDO");
  EXPECT_EQ(box_text(run.snap(2)), "Previous IMPORT undone");
  // The question comes again although the import is already undone, and N reports that nothing was
  // done. A further Y must leave the same result as the first.
  EXPECT_EQ(box_text(run.snap(3)), "Previous IMPORT NOT undone");
  EXPECT_EQ(box_text(run.snap(4)), "Previous IMPORT undone");
  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(next_address_number(db), 4u);  // not lowered below the address added after
  EXPECT_EQ(status(db, 1), 2u);
  EXPECT_EQ(status(db, 2), 2u);
  EXPECT_EQ(status(db, 3), 0u);
  // Typed as "cy" and "lee": the entry screen capitalizes names.
  EXPECT_EQ(address(db, 3), "|Cy||Lee|||||||||||");
  EXPECT_EQ(chains_problem(db), "");
}

// <END> starts importing without review and <ESC> is already waiting. Ann is stored, then the key
// is noticed and Bob is shown. <F1> imports him and shows Cy, and the second <END> takes the
// remaining three, so no address is lost or imported twice.
TEST(TransferE2E, EscTypedAheadTurnsReviewOnAgain) {
  TempDir dir;
  std::string file;
  for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed"}) file += quoted({"", name, "", "Lee"});
  write_file(dir / "FIVE.QNB", file);
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"I\" \"FIVE\" <RET> \"N\" <END> ~<ESC> <SNAP> <F1> <SNAP> <END> <SNAP> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 7).find("[Bob"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 7).find("[Cy"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(3)), "Imported 5 addresses into database");
}

// Storing 65,000 addresses would take far too long, so the test makes an empty database and edits
// its header to look full.
TEST(TransferE2E, LimitOf65000AddressesEndsTheImport) {
  TempDir dir;
  write_file(dir / "ONE.QNB", quoted({"", "Ann", "", "Lee"}));
  // One <ESC> less than k_quit, because after the installation the program is at the main menu and
  // not in the Transfer Manager.
  ASSERT_EQ(run_qnb_in(dir.path, std::string(k_install) + "<ESC> \"N\" \"Y\" <SPACE>", k_options).exit_code, 0);
  std::string qn1 = read_bytes(dir / "MAIL.QN1");
  // Bytes 14 and 15 take 65001 with the low byte first. It is FDE9 in hex, so E9 goes here and FD
  // into the next byte.
  qn1[14] = static_cast<char>(65001 & 0xFF);
  qn1[15] = static_cast<char>(65001 >> 8);
  write_file(dir / "MAIL.QN1", qn1);
  // The database exists by now, so the keys start at the main menu without k_install.
  const QnbRun run =
      run_qnb_in(dir.path, "\"T\" \"F\" \"J\" \"I\" \"ONE\" <RET> \"N\" <SNAP> <ESC> <SNAP> <SPACE>" + std::string(k_quit),
                 k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Database limit reached - 65,000 addresses");
  EXPECT_EQ(box_text(run.snap(2)), "Imported 0 addresses into database");
  // The file has not grown by a record: the address was refused before anything was added.
  EXPECT_EQ(read_bytes(dir / "MAIL.QN1").size(), 64u);
}

// The database has to be made while it can still be written; write permission is taken away
// between the two runs.
TEST(TransferE2E, ReadOnlyDatabaseRefusesImport) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop the superuser";
  TempDir dir;
  write_file(dir / "ONE.QNB", quoted({"", "Ann", "", "Lee"}));
  ASSERT_EQ(run_qnb_in(dir.path, std::string(k_install) + "<ESC> \"N\" \"Y\" <SPACE>", k_options).exit_code, 0);
  for (const char* ext : {".QN1", ".QN2", ".QN3"})
    fs::permissions(dir / (std::string("MAIL") + ext), fs::perms::owner_read | fs::perms::group_read);
  // Taken after the permissions change and compared at the end, so even a changed header byte
  // would show.
  const std::string before = read_bytes(dir / "MAIL.QN1");
  const QnbRun run = run_qnb_in(dir.path, "\"Y\" \"T\" \"I\" <SNAP> <ESC>" + std::string(k_quit), k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Database has read only access");
  EXPECT_EQ(read_bytes(dir / "MAIL.QN1"), before);
}

// A manual list of MAIL, byte by byte from the layout.
std::string list_file(const std::vector<unsigned>& entries) {
  return list_bytes::header(255, "MAIL", 0) + list_bytes::blank_criteria() + list_bytes::entries(entries);
}

// Runs python3 on a script given the file's path; its standard output.
std::string python(const std::string& script, const fs::path& file, const std::string& encoding = "cp437") {
  const fs::path script_path = file.parent_path() / ".check.py";
  write_file(script_path, script);
  const std::string command = "python3 '" + script_path.string() + "' '" + file.string() + "' " + encoding;
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    // Appends by count, so output longer than the buffer is joined from pieces; a count of 0 is
    // the end.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Python's own csv reader: each record's fields joined by "|", one a line.
// The Ctrl-Z after the last record is the DOS end of file, not a record.
constexpr const char* k_csv_reader = R"(import csv, sys
data = open(sys.argv[1], encoding=sys.argv[2], newline="").read()
assert data.endswith("\x1a"), "no Ctrl-Z"
for record in csv.reader(data[:-1].splitlines()):
    print("|".join(record))
)";

// Three addresses (the second deleted afterwards) and the list 1, hole, 2, 3, hole.
const std::string k_export_setup = std::string(k_install) +
    "\"T\" \"F\" \"J\" \"I\" \"IN\" <RET> \"N\" <END> <SPACE> <ESC>"
    " \"A\" \"M\" <F7> \"2\" <RET> <F5> \"Y\" <SPACE> <ESC> <ESC>";

// Call this before running k_export_setup: those keys import IN and then delete address 2 through
// the list, so both files must exist. The commas in "3 Oak Rd, Unit 4" and the letters above 127
// test quoting and character set.
void prepare_export(const fs::path& dir) {
  write_file(dir / "IN.QNB",
             quoted({"Mr", "John", "Q", "Smith", "1 Main St", "Apt 2", " ", "Boston", "MA", "02134", "1234", "617",
                     "555", "0101", "A", " ", " ", " ", "first comment", " ", " "}) +
                 quoted({"", "Mary", "", "Jones"}) +
                 "\"Dr\",\"Jos\x82\",\" \",\"Garc\xA1" "a\",\"3 Oak Rd, Unit 4\",\" \",\" \",\"San Antonio\",\"TX\",\"78201\"\r\n");
  write_file(dir / "ALL.LST", list_file({1, 0, 2, 3, 0}));
}

// The same list is exported four times in one session. Its five entries leave three records in
// each file: John, a blank one and Jos\x82.
TEST(TransferE2E, ExportsAListWithHolesAndADeletedAddressInEveryFamily) {
  TempDir dir;
  prepare_export(dir.path);
  const std::string keys = k_export_setup +
      " \"T\" \"E\" \"OUT\" <RET> <RET> \"N\" <SNAP> <SPACE>"
      // Merge, in the order last name, first name, city.
      " \"F\" \"A\" \"E\" \"OUTM\" <RET> <RET> \"Y\" <RET> \"2\" <RET> <RET> \"1\" <RET> <RET> <RET> <RET> \"3\" <END> <SPACE>"
      // Fixed: every field; no title, a last name of 25.
      " \"F\" \"I\" \"E\" \"OUTF\" <RET> <RET> \"Y\" <CHOME> <END> \"Y\" <C-C> \"0\" <RET> <RET> <RET> <C-C> \"25\" <END>"
      " <SPACE>"
      // Lotus 1-2-3: comma records in a .prn file.
      " \"F\" \"E\" \"E\" \"OUTL\" <RET> <RET> \"N\" <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  // The 4 is a count of list entries, not of records in the file, which has three.
  EXPECT_NE(row(run.snap(1), 5).find("Export status:      4 out of     5 addresses exported"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(1)), "Finished exporting list");
  // The file written, where the user can find it, below the system's text.
  EXPECT_EQ(box_line(run.snap(1), 12), (dir / "OUT.QNB").string());
  EXPECT_EQ(box_line(run.snap(1), 13), "Press any key to continue");

  const std::string blank = "\" \"";
  // A blank field is written as a quoted space, not as an empty pair of quotes. The loop starts at
  // 1 because the first field is already there, making 21.
  std::string empty21 = blank;
  for (int i = 1; i < 21; ++i) empty21 += "," + blank;
  const std::string comma = quoted({"Mr", "John", "Q", "Smith", "1 Main St", "Apt 2", " ", "Boston", "MA", "02134", "1234",
                                    "617", "555", "0101", "A", " ", " ", " ", "first comment", " ", " "}) +
                            empty21 + "\r\n" +
                            "\"Dr\",\"Jos\x82\",\" \",\"Garc\xA1" "a\",\"3 Oak Rd, Unit 4\",\" \",\" \",\"San Antonio\","
                            "\"TX\",\"78201\"" + std::string(",\" \"") + ",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \"\r\n" +
                            "\x1a";
  EXPECT_EQ(read_bytes(dir / "OUT.QNB"), comma);
  EXPECT_EQ(read_bytes(dir / "OUTL.PRN"), comma);
  // The blank record still writes its three field ends before the Ctrl-E, so a reader that counts
  // fields stays in step.
  EXPECT_EQ(read_bytes(dir / "OUTM.SF"),
            "Smith\x12\nJohn\x12\nBoston\x12\n\x05\n"
            "\x12\n\x12\n\x12\n\x05\n"
            "Garc\xA1" "a\x12\nJos\x82\x12\nSan Antonio\x12\n\x05\n\x1a");
  // Turns the default layout into the one chosen in the keys: the title's 10 characters go and the
  // last name grows from 20 to 25. A record is then 271 - 10 + 5 = 266 characters before its CR
  // LF.
  const auto fixed = [](std::initializer_list<std::pair<int, const char*>> fields) {
    std::string r = fixed_record(fields);
    r.erase(0, 10);                    // no title
    r.insert(10 + 1 + 20, 5, ' ');     // a last name of 25
    return r;
  };
  EXPECT_EQ(read_bytes(dir / "OUTF.QNB"),
            fixed({{2, "John"}, {3, "Q"}, {4, "Smith"}, {5, "1 Main St"}, {6, "Apt 2"}, {8, "Boston"}, {9, "MA"},
                   {10, "02134"}, {11, "1234"}, {12, "617"}, {13, "555"}, {14, "0101"}, {15, "A"}, {19, "first comment"}}) +
                fixed({}) +
                fixed({{2, "Jos\x82"}, {4, "Garc\xA1" "a"}, {5, "3 Oak Rd, Unit 4"}, {8, "San Antonio"}, {9, "TX"},
                       {10, "78201"}}) +
                "\x1a");
  // The database is as it was.
  EXPECT_EQ(chains_problem(read_database(dir.path)), "");

  // Python's csv module reads the same fields back.
  EXPECT_EQ(python(k_csv_reader, dir / "OUT.QNB"),
            "Mr|John|Q|Smith|1 Main St|Apt 2| |Boston|MA|02134|1234|617|555|0101|A| | | |first comment| | \n"
            " | | | | | | | | | | | | | | | | | | | | \n"
            "Dr|Jos\u00e9| |Garc\u00eda|3 Oak Rd, Unit 4| | |San Antonio|TX|78201| | | | | | | | | | | \n");
}

TEST(TransferE2E, ExportFileNamesAndWaysOut) {
  TempDir dir;
  prepare_export(dir.path);
  // The export does not make directories, so DATA has to exist; the last test shows the message
  // for a missing one.
  fs::create_directories(dir / "DATA");
  write_file(dir / "EMPTY.LST", list_file({}));
  // The backslash is escaped twice, once for C++ and once for the key script, so the program
  // receives a single one as the path separator. With two lists present, the first letter typed, E
  // or A, picks EMPTY or ALL.
  const std::string keys = k_export_setup +
      // dBase: CUSTOMER.DAT; a name with its own extension keeps it.
      " \"T\" \"F\" \"G\" \"E\" \"DATA\\\\CUSTOMER\" <RET> \"E\" <RET> \"N\" <SNAP> <SPACE>"
      " \"E\" \"ADDR.TXT\" <RET> \"A\" <RET> \"N\" <SPACE>"
      // An existing file: N asks for the name again, Y overwrites it.
      " \"E\" \"ADDR.TXT\" <RET> <SNAP> \"N\" <SNAP> <C-C> \"ADDR.TXT\" <RET> \"Y\" <ESC>"
      // ESC at the list or in the layout leaves no file, and an old one as it was.
      " \"E\" \"NOLIST\" <RET> <ESC> \"E\" \"NOLAYOUT\" <RET> <RET> <ESC>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Finished exporting list");
  EXPECT_EQ(read_bytes(dir / "DATA" / "CUSTOMER.DAT"), "\x1a");  // the empty list
  EXPECT_EQ(box_text(run.snap(2)), "File already exists");
  EXPECT_NE(row(run.snap(3), 24).find("Enter name of EXPORT file you want to create:"), std::string::npos);
  // Y agreed to overwrite, but <ESC> at the list followed, so the text from the earlier export
  // must still be there. The 13 characters run up to the quote that opens the third field.
  EXPECT_EQ(read_bytes(dir / "ADDR.TXT").substr(0, 13), "\"Mr\",\"John\",\"");
  EXPECT_FALSE(fs::exists(dir / "NOLIST.DAT"));
  EXPECT_FALSE(fs::exists(dir / "NOLAYOUT.DAT"));
  // No temporary file may be left behind. Searching backwards from position 0 can match just at
  // the start of the name, so a result of 0 means it begins with .qnb-.
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_NE(e.path().filename().string().rfind(".qnb-", 0), 0u) << e.path();
}

TEST(TransferE2E, Utf8FileImportedThenExportedAsUtf8) {
  TempDir dir;
  write_file(dir / "U.QNB", "\xEF\xBB\xBF" + quoted({"", "Jos\u00e9", "", "M\u00fcller", "Pe\u00f1a", "", "", "Erd\u0151s"}));
  write_file(dir / "ALL.LST", list_file({1}));
  QnbOptions options = k_options;
  // Added to the copied environment, so the free space setting from k_options stays in force.
  options.env.push_back({"QNB_TRANSFER_CHARSET", "utf-8"});
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"I\" \"U\" <RET> \"N\" <END> <SPACE> \"E\" \"OUT\" <RET> <RET> \"Y\" <RET> \"1\" <RET> <RET>"
      " \"2\" <RET> \"3\" <RET> <RET> <RET> \"4\" <END> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(address(read_database(dir.path), 1), "|Jos\x82||M\x81ller|Pe\xA4" "a|Erdos|||||||||");
  EXPECT_EQ(read_bytes(dir / "OUT.QNB"), "\"Jos\u00e9\",\"M\u00fcller\",\"Pe\u00f1a\",\"Erdos\"\r\n\x1a");
  EXPECT_EQ(python(k_csv_reader, dir / "OUT.QNB", "utf-8"), "Jos\u00e9|M\u00fcller|Pe\u00f1a|Erdos\n");
}

// The first name lies in a directory that does not exist. After the error the user is back at the
// name, and a valid one must export normally in the same session.
TEST(TransferE2E, Quenby1ExportAsksNothingAndAFileThatCannotBeCreated) {
  TempDir dir;
  prepare_export(dir.path);
  const std::string keys = k_export_setup +
      " \"T\" \"F\" \"K\" \"E\" \"NODIR\\\\X\" <RET> <SNAP> <ESC> <C-C> \"OLD\" <RET> <RET> <SNAP> <SPACE>" +
      std::string(k_quit);
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Cannot create export file");
  EXPECT_EQ(box_text(run.snap(2)), "Finished exporting list");  // no order or size question
  EXPECT_NE(row(run.snap(2), 7).find("{1 }         {2 }                {3 }  {4 }"), std::string::npos);
  const auto quenby1 = [](std::initializer_list<std::pair<int, const char*>> fields) {
    // 181 is the sum of the first 18 widths; the three comment lines of 30 each make up the other
    // 90 of the 271. The cut also removes the CR LF, which is put back.
    std::string r = fixed_record(fields);
    return r.substr(0, 181) + "\r\n";  // fields 1 to 18: no comment lines
  };
  EXPECT_EQ(read_bytes(dir / "OLD.QNB"),
            quenby1({{1, "Mr"}, {2, "John"}, {3, "Q"}, {4, "Smith"}, {5, "1 Main St"}, {6, "Apt 2"}, {8, "Boston"},
                     {9, "MA"}, {10, "02134"}, {11, "1234"}, {12, "617"}, {13, "555"}, {14, "0101"}, {15, "A"}}) +
                quenby1({}) +
                quenby1({{1, "Dr"}, {2, "Jos\x82"}, {4, "Garc\xA1" "a"}, {5, "3 Oak Rd, Unit 4"}, {8, "San Antonio"},
                         {9, "TX"}, {10, "78201"}}) +
                "\x1a");
}

}  // namespace
