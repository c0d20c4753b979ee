// The subcommands through the real program, beside the same jobs typed on
// the screens: the files they write must be the same bytes.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/db_build.h"
#include "tests/e2e/db_files.h"
#include "tests/e2e/run_command.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

const QnbOptions k_screens{{"MAIL"}, {}, false, true, 60};
// From the main menu to the end of the program, not saving the settings.
const std::string k_leave = " <ESC> \"N\" \"Y\" <SPACE>";

void put(AddressForm& form, int field, const std::string& text) {
  text.copy(form.data() + k_address_field[field].offset, text.size());
}

struct Person {
  const char* first;
  const char* last;
  const char* street;
  const char* city;
  const char* state;
  const char* zip9;
};

const std::vector<Person> k_people = {
    {"Ann", "Smith", "1 Main St", "Albany", "NY", "122010000"},
    {"Bob", "Jones", "2 Elm St", "Austin", "TX", "787010000"},
    {"Cy", "Brown", "3 Oak Ave", "Buffalo", "NY", "142010000"},
    {"Di", "Adams", "4 Pine Rd", "Albany", "NY", "122011234"},
    {"Ed", "Young", "5 Ash Ln", "Troy", "NY", "121800000"},
    {"Flo", "Smith", "6 Elm St", "Albany", "NY", "122010000"},
};

std::vector<AddressForm> forms_of(const std::vector<Person>& people) {
  std::vector<AddressForm> forms;
  for (const Person& p : people) {
    AddressForm f = blank_form();
    put(f, 2, p.first);
    put(f, 4, p.last);
    put(f, 5, p.street);
    put(f, 8, p.city);
    put(f, 9, p.state);
    put(f, 10, p.zip9);
    forms.push_back(f);
  }
  return forms;
}

// The database MAIL and the bundled form LETTER30 in dir.
void prepare(const fs::path& dir) {
  build_database(dir, forms_of(k_people));
  fs::copy_file(fs::path(QNB_BINARY).parent_path() / "forms" / "LETTER30.FRM", dir / "LETTER30.FRM");
}

std::string file(const fs::path& p) { return read_text_file(p); }

std::string dump(const QnbRun& run) {
  std::string s;
  for (const std::string& r : run.snap(0).rows) s += r + "\n";
  return s;
}

}  // namespace

TEST(CommandLineE2E, ListSortExportPrintAndZipReportAsOnTheScreens) {
  TempDir screens, commands;
  prepare(screens.path);
  prepare(commands.path);

  // List Manager: the list NY of state NY, sorted by zip code and last
  // name descending; Transfer Manager: exported as ASCII Delimited; Print
  // Manager: the labels and the zip code report to disk.
  const std::string keys =
      "\"L\" \"C\" \"NY\" <RET> \"A\" \"N\" \"S\" \"= \" \"NY\" <END> <SPACE>"
      " \"S\" <RET> \"Z\" \"A\" \"L\" \"D\" <END> <SPACE> <ESC>"
      " \"T\" \"E\" \"OUT\" <RET> <RET> \"N\" \"N\" <SPACE> <ESC>"
      " \"P\" <RET> <RET> \"Y\" \"P\" \"D\" \"LABELS\" <RET> <RET> \"Z\" \"D\" \"ZIP\" <RET> <RET> <ESC>" +
      k_leave;
  const QnbRun run = run_qnb_in(screens.path, keys, k_screens);
  ASSERT_EQ(run.exit_code, 0) << dump(run);

  const std::string db = (commands / "MAIL").string();
  const std::vector<std::vector<std::string>> jobs = {
      {"list", db, "NY", "S = NY"},
      {"sort", db, "ny", "Z", "L:D"},
      {"export", db, "NY", "OUT.QNB"},
      {"print", "--output=LABELS.OUT", db, "NY", "LETTER30"},
      {"zip-report", "--output=ZIP.OUT", db, "NY.LST"},
  };
  const std::vector<std::string> summaries = {
      "list NY: 5 of 6 addresses",
      "list NY: 5 addresses sorted by Z, L:D",
      "exported 5 addresses of list NY to OUT.QNB",
      "printed 5 list entries of NY to LABELS.OUT",
      "reported 5 list entries of NY to ZIP.OUT",
  };
  for (size_t i = 0; i < jobs.size(); ++i) {
    const CommandRun r = run_command(commands.path, jobs[i]);
    EXPECT_EQ(r.exit_code, 0) << jobs[i][0] << ": " << r.err;
    EXPECT_EQ(r.err, summaries[i] + "\n");
    EXPECT_EQ(r.out, "");
  }
  for (const char* name : {"NY.LST", "OUT.QNB", "LABELS.OUT", "ZIP.OUT", "MAIL.QN1", "MAIL.QN2", "MAIL.QN3"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(screens / name));
    EXPECT_EQ(file(commands / name), file(screens / name));
  }
  // Sorted by zip code, then last name from Z to A.
  const std::string out = file(commands / "OUT.QNB");
  EXPECT_LT(out.find("Young"), out.find("Smith"));
  EXPECT_LT(out.rfind("Smith"), out.find("Adams"));
  EXPECT_LT(out.find("Adams"), out.find("Brown"));
  EXPECT_EQ(out.find("Jones"), std::string::npos);
}

namespace {

std::string quoted(std::initializer_list<const char*> fields) {
  std::string out;
  for (const char* f : fields) out += std::string(out.empty() ? "" : ",") + "\"" + f + "\"";
  return out + "\r\n";
}

// Two new people and one already in the database.
const std::string k_comma_file =
    quoted({"Mr", "Gus", " ", "Hale", "7 Fir Ct", " ", " ", "Utica", "NY", "13501"}) +
    quoted({"", "Ann", "", "Smith", "1 Main St", "", "", "Albany", "NY", "12201", "0000"}) +
    quoted({"Ms", "Ida", "", "Irwin", "8 Bay Rd", "", "", "Austin", "TX", "78702", "5555"}) + "\x1a";

}  // namespace

TEST(CommandLineE2E, ImportFromStandardInputAsOnTheScreens) {
  TempDir screens, commands;
  prepare(screens.path);
  prepare(commands.path);
  std::ofstream(screens / "IN.QNB", std::ios::binary) << k_comma_file;

  // /X: duplicates are dropped without the question.
  QnbOptions options = k_screens;
  options.args = {"/X", "MAIL"};
  const std::string keys = "\"T\" \"D\" \"Y\" <SPACE> \"F\" \"J\" \"I\" \"IN\" <RET> \"N\" <END> <SPACE> <ESC>" + k_leave;
  const QnbRun run = run_qnb_in(screens.path, keys, options);
  ASSERT_EQ(run.exit_code, 0) << dump(run);

  const CommandRun r = run_command(commands.path, {"import", "--format=comma", "--duplicates=skip", "MAIL", "-"},
                                   k_comma_file);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "imported 2 addresses, 1 duplicate skipped\n");
  for (const char* name : {"MAIL.QN1", "MAIL.QN2", "MAIL.QN3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file(commands / name), file(screens / name));
  }
  EXPECT_NE(file(commands / "MAIL.QN1").find("Irwin"), std::string::npos);

  // Without checking, the same file adds all three.
  const CommandRun again = run_command(commands.path, {"import", "--format=comma", "--duplicates=add", "MAIL", "-"},
                                       k_comma_file);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, "imported 3 addresses\n");
}

TEST(CommandLineE2E, UsageErrorsAndRefusals) {
  TempDir dir;
  prepare(dir.path);
  ASSERT_EQ(run_command(dir.path, {"list", "MAIL", "ALL"}).exit_code, 0);
  const std::string db_before = file(dir / "MAIL.QN1") + file(dir / "MAIL.QN2") + file(dir / "MAIL.QN3");
  const std::string list_before = file(dir / "ALL.LST");
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the first line on standard error
    int code;
  } cases[] = {
      {{"import"}, "qnb: missing operand: import takes DATABASE FILE", 2},
      {{"check", "MAIL", "MORE"}, "qnb: unexpected operand MORE", 2},
      {{"export", "--bogus", "MAIL", "ALL", "O.QNB"}, "qnb: unknown option --bogus", 2},
      {{"export", "-x", "MAIL", "ALL", "O.QNB"}, "qnb: unknown option -x", 2},
      {{"export", "MAIL", "ALL", "O.QNB", "--format"}, "qnb: option --format needs a value", 2},
      {{"list", "--quiet=yes", "MAIL", "X"}, "qnb: option --quiet takes no value", 2},
      {{"export", "--format=works", "MAIL", "ALL", "O.QNB"},
       "qnb: unknown format 'works' (wordperfect, word, multimate, wordstar, lotus, symphony, dbase, framework, "
       "fixed, comma, quenby1, csv, vcard)",
       2},
      {{"export", "--fields=1,22", "MAIL", "ALL", "O.QNB"}, "qnb: Invalid field number", 2},
      {{"export", "--fields=4,2,4", "MAIL", "ALL", "O.QNB"}, "qnb: Invalid field order", 2},
      {{"export", "--format=quenby1", "--fields=1", "MAIL", "ALL", "O.QNB"},
       "qnb: quenby1 records have a fixed field order", 2},
      {{"import", "--format=lotus", "--fields=A,7", "MAIL", "IN.WK1"}, "qnb: Invalid column letter", 2},
      {{"import", "--duplicates=ask", "MAIL", "IN.QNB"}, "qnb: --duplicates takes skip or add", 2},
      {{"import", "--fields=1,2", "MAIL", "IN.CSV"}, "qnb: the columns of csv and vcard files are mapped by their names", 2},
      {{"export", "--fields=1,2", "MAIL", "ALL", "O.VCF"}, "qnb: a vCard holds every field", 2},
      {{"list", "MAIL", "NY", "Q = NY"}, "qnb: Invalid FIELD code specified", 2},
      {{"list", "MAIL", "NY", "S ! NY"}, "qnb: Invalid CONDITION specified", 2},
      {{"list", "MAIL", "NY", "S = NY", "*", "L = SMITH"}, "qnb: Invalid CONTINUATION code specified", 2},
      {{"list", "MAIL", "NY", "S = NY", ""}, "qnb: an empty criterion", 2},
      {{"list", "MAIL", "NY", "C = " + std::string(21, 'X')},
       "qnb: the value of 'C = " + std::string(21, 'X') + "' is longer than 20 characters", 2},
      {{"list", "MAIL", "NEWYORKCITY"}, "qnb: not a list name: NEWYORKCITY", 2},
      {{"sort", "MAIL", "ALL", "9"}, "qnb: Invalid field code", 2},
      {{"sort", "MAIL", "ALL", "L:X"}, "qnb: Invalid direction - use A or D", 2},
      {{"sort", "MAIL", "ALL", "LD"}, "qnb: a sort key is a field code, optionally with :A or :D: LD", 2},
      {{"sort", "MAIL", "ALL", "L", "F", "Z", "S", "C"}, "qnb: at most 4 sort keys", 2},
      {{"print", "--device=plotter", "MAIL", "ALL", "LETTER30"},
       "qnb: unknown device 'plotter' (pdf, disk, printer or laser)", 2},
      {{"print", "--copies=1000", "MAIL", "ALL", "LETTER30"}, "qnb: --copies takes a number from 1 to 999", 2},
      {{"print", "--start=0", "MAIL", "ALL", "LETTER30"}, "qnb: --start takes a list position from 1 to 65000", 2},
      {{"print", "--start=7", "--output=-", "MAIL", "ALL", "LETTER30"},
       "qnb: --start is past the end of the list (6)", 2},
      {{"print", "--device=laser", "--output=X", "MAIL", "ALL", "LETTER30"},
       "qnb: --output is for --device=pdf and disk; the printer port comes from QNB.SET", 2},
      {{"check", "CLUB.QN1"}, "qnb: QNB Database CLUB not found", 1},
      {{"check", "LONGERTHAN8"}, "qnb: not a database name: LONGERTHAN8", 2},
      {{"export", "MAIL", "NOLIST", "O.QNB"}, "qnb: no list NOLIST in ", 1},
      {{"print", "MAIL", "ALL", "NOFORM"}, "qnb: no form NOFORM in ", 1},
      {{"update", "MAIL", "NOLIST"}, "qnb: Cannot open LIST", 1},
      {{"zip-report", "MAIL", "ALL"}, "qnb: LIST must be sorted by zipcode", 1},
      {{"import", "MAIL", "MISSING.QNB"}, "qnb: cannot open MISSING.QNB: No such file or directory", 1},
      {{"export", "MAIL", "ALL", "no/such/dir/O.QNB"}, "qnb: cannot create no/such/dir/O.QNB: ", 1},
      {{"list", "MAIL", "NONE", "S = ZZ"}, "qnb: No addresses have been found for the LIST", 1},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += " '" + a + "'";
    SCOPED_TRACE(words);
    const CommandRun r = run_command(dir.path, c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(r.first_error().substr(0, c.error.size()), c.error) << r.err;
    if (c.code == 2) {
      EXPECT_NE(r.err.find("Try 'qnb " + c.args[0] + " --help' for more information."), std::string::npos);
    }
  }
  // Nothing was written: no output file, the database and the list as they were.
  EXPECT_FALSE(fs::exists(dir / "O.QNB"));
  EXPECT_FALSE(fs::exists(dir / "NONE.LST"));
  EXPECT_EQ(file(dir / "MAIL.QN1") + file(dir / "MAIL.QN2") + file(dir / "MAIL.QN3"), db_before);
  EXPECT_EQ(file(dir / "ALL.LST"), list_before);
}

TEST(CommandLineE2E, HelpForEachSubcommand) {
  TempDir dir;
  for (const char* command :
       {"import", "export", "list", "update", "sort", "print", "zip-report", "form", "stock", "check"}) {
    SCOPED_TRACE(command);
    const CommandRun r = run_command(dir.path, {command, "--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind(std::string("usage: qnb ") + command + " [OPTION]... ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 done, 1 the job failed, 2 a usage error."), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  // After "--" a word starting with "-" is an operand.
  const CommandRun r = run_command(dir.path, {"check", "--", "--help"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.first_error(), "qnb: QNB Database --HELP not found");
}

TEST(CommandLineE2E, ADatabaseInUseIsReadButNeverWritten) {
  TempDir dir;
  prepare(dir.path);
  ASSERT_EQ(run_command(dir.path, {"list", "MAIL", "ALL"}).exit_code, 0);
  const std::string before = file(dir / "MAIL.QN1") + file(dir / "ALL.LST");
  // A session on the screens holds the lock while it has the database open.
  const int held = open((dir / "MAIL.QN1").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::vector<std::string>> writers = {
      {"import", "--format=comma", "MAIL", "-"}, {"list", "MAIL", "NY", "S = NY"}, {"update", "MAIL", "ALL"},
      {"sort", "MAIL", "ALL", "L"}};
  for (const std::vector<std::string>& job : writers) {
    SCOPED_TRACE(job[0]);
    const CommandRun r = run_command(dir.path, job, k_comma_file);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "qnb: QNB Database MAIL is in use by another session\n");
  }
  const CommandRun exported = run_command(dir.path, {"export", "MAIL", "ALL", "-"});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 6);
  close(held);
  EXPECT_EQ(file(dir / "MAIL.QN1") + file(dir / "ALL.LST"), before);
  EXPECT_FALSE(fs::exists(dir / "NY.LST"));
}

// The example script of docs/cli.md, run as a user would run it.
TEST(CommandLineE2E, TheExampleScriptOfTheDocumentation) {
  const std::string doc = file(fs::path(QNB_TEST_DATA) / ".." / "docs" / "cli.md");
  const std::string start = "<!-- example script start -->\n```sh\n", end = "```\n<!-- example script end -->";
  const size_t from = doc.find(start), to = doc.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  TempDir dir;
  std::ofstream(dir / "club.sh") << doc.substr(from + start.size(), to - from - start.size());
  write_empty_database(dir.path, "CLUB", 100);
  // As a spreadsheet saves it: a header row, UTF-8.
  std::ofstream(dir / "members.csv", std::ios::binary) << "First Name,Last Name,Street,City,State,ZIP\r\n"
                                                          "Ann,Smith,1 Main St,Albany,NY,12201\r\n"
                                                          "Bob,Jones,2 Elm St,Austin,TX,78701\r\n"
                                                          "Cy,Brown,3 Oak Ave,Buffalo,NY,14201\r\n"
                                                          "Di,Adams,4 Pine Rd,Albany,NY,12201\r\n";
  const std::string path = fs::path(QNB_BINARY).parent_path().string() + ":" + std::getenv("PATH");
  const CommandRun r = [&] {
    // The script calls qnb by name.
    const std::string cmd = "cd '" + dir.path.string() + "' && PATH='" + path + "' sh club.sh CLUB >out 2>err";
    CommandRun run;
    run.exit_code = WEXITSTATUS(std::system(cmd.c_str()));
    run.out = file(dir / "out");
    run.err = file(dir / "err");
    return run;
  }();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "imported 4 addresses\n"
            "list NY: 3 of 4 addresses\n"
            "list NY: 3 addresses sorted by Z, L\n"
            "printed 3 list entries of NY to ny-labels.pdf\n");
  EXPECT_EQ(file(dir / "ny-labels.pdf").substr(0, 5), "%PDF-");
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
    const std::string cmd = "pdftotext '" + (dir / "ny-labels.pdf").string() + "' '" + (dir / "ny.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string labels = file(dir / "ny.txt");
    EXPECT_LT(labels.find("Di Adams"), labels.find("Ann Smith")) << labels;
    EXPECT_LT(labels.find("Ann Smith"), labels.find("Cy Brown")) << labels;
    EXPECT_EQ(labels.find("Jones"), std::string::npos);
  }
}

TEST(CommandLineE2E, CheckNamesWhatDoesNotHoldAndChangesNothing) {
  struct Case {
    std::string what;
    void (*damage)(const fs::path& dir);
    std::string error;  // "" when the database is whole
  } cases[] = {
      {"whole", [](const fs::path&) {}, ""},
      {"a key naming another name",
       [](const fs::path& dir) {
         std::string keys = file(dir / "MAIL.QN2");
         // Every used slot holds its name from byte 1; one name changed.
         const size_t at = keys.find("SMITH");
         keys.replace(at, 5, "SMYTH");
         std::ofstream(dir / "MAIL.QN2", std::ios::binary | std::ios::trunc) << keys;
       },
       "qnb: MAIL: the last-name index does not match the addresses"},
      {"the address file cut short",
       [](const fs::path& dir) { fs::resize_file(dir / "MAIL.QN1", 64 + 148 * 4); },
       "qnb: MAIL: the address file holds 4 of the 6 addresses its counter names"},
      {"the key file cut short",
       [](const fs::path& dir) { fs::resize_file(dir / "MAIL.QN2", 22 * 99); },
       "qnb: MAIL: the key file holds 2178 bytes, not the 2200 of its table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    build_database(dir.path, forms_of(k_people));
    c.damage(dir.path);
    const std::string before = file(dir / "MAIL.QN1") + file(dir / "MAIL.QN2") + file(dir / "MAIL.QN3");
    const CommandRun r = run_command(dir.path, {"check", "MAIL.QN1"});
    if (c.error.empty()) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "MAIL: 6 address numbers given out of 100, counters and last-name index whole\n");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.first_error().substr(0, c.error.size()), c.error) << r.err;
    }
    EXPECT_EQ(file(dir / "MAIL.QN1") + file(dir / "MAIL.QN2") + file(dir / "MAIL.QN3"), before);
  }
}

// Today's formats from standard input and by extension: the columns mapped by
// their names, values too long for their fields counted in the summary and
// listed in IMPORT.LOG.
TEST(CommandLineE2E, CsvAndVcardThroughStandardInputAndByExtension) {
  TempDir dir;
  prepare(dir.path);
  const std::string csv =
      "First Name,Last Name,City,State,ZIP\r\n"
      "Gus,Hale,Utica,NY,13501\r\n"
      "Ida,Irwinsonwithaverylongname,Austin,TX,78702\r\n";
  const CommandRun r = run_command(dir.path, {"import", "--format=csv", "MAIL", "-"}, csv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "imported 2 addresses\n1 value was longer than its field: see IMPORT.LOG\n");
  EXPECT_TRUE(fs::exists(dir / "IMPORT.LOG"));
  // Nothing of standard input is left behind.
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().rfind(".qnb-", 0), std::string::npos) << e.path();

  ASSERT_EQ(run_command(dir.path, {"list", "MAIL", "TX", "S = TX"}).exit_code, 0);
  const CommandRun out = run_command(dir.path, {"export", "--fields=2,4,8", "MAIL", "TX", "tx.csv"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  const std::string bytes = file(dir / "tx.csv");
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("Bob,Jones,Austin\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Ida,Irwinsonwithaverylon,Austin\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.back(), '\n');  // no Ctrl-Z after today's formats

  const CommandRun cards = run_command(dir.path, {"export", "MAIL", "TX", "-", "--format=vcard"});
  EXPECT_EQ(cards.exit_code, 0) << cards.err;
  EXPECT_NE(cards.out.find("BEGIN:VCARD\r\nVERSION:4.0\r\n"), std::string::npos) << cards.out;
}

namespace {

// A catalogue of our own: one part that two brands make, an equivalent, and
// round labels no form can be made for.
void write_catalogue(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "paper-sizes.xml")
      << "<Glabels-paper-sizes><Paper-size id=\"US-Letter\" width=\"8.5in\" height=\"11in\"/></Glabels-paper-sizes>\n";
  const std::string sheet =
      " <Label-rectangle id=\"0\" width=\"2.625in\" height=\"1in\" round=\"0.0625in\">\n"
      "  <Markup-margin size=\"0.0625in\"/>\n"
      "  <Layout nx=\"3\" ny=\"10\" x0=\"0.15625in\" y0=\"0.5in\" dx=\"2.78125in\" dy=\"1in\"/>\n"
      " </Label-rectangle></Template>\n";
  std::ofstream(dir / "test-templates.xml")
      << "<Glabels-templates>\n"
         "<Template brand=\"Avery\" part=\"5160\" size=\"US-Letter\" _description=\"Address Labels\">\n" + sheet +
             "<Template brand=\"Avery\" part=\"8160\" equiv=\"5160\"/>\n"
             "<Template brand=\"Acme\" part=\"5160\" size=\"US-Letter\" _description=\"Mailing Labels\">\n" + sheet +
             "<Template brand=\"Test\" part=\"RND1\" size=\"US-Letter\" _description=\"Round\">\n"
             " <Label-round id=\"0\" radius=\"0.75in\"><Layout nx=\"4\" ny=\"5\" x0=\"0.5in\" y0=\"0.75in\" dx=\"2in\" "
             "dy=\"2in\"/></Label-round></Template>\n"
             "</Glabels-templates>\n";
}

}  // namespace

TEST(CommandLineE2E, StockFormAndPdfFromTheCatalogue) {
  TempDir dir;
  prepare(dir.path);
  write_catalogue(dir / "catalogue");
  const std::vector<std::pair<std::string, std::string>> env = {{"QNB_LABEL_CATALOGUE", (dir / "catalogue").string()}};
  ASSERT_EQ(run_command(dir.path, {"list", "MAIL", "ALL"}).exit_code, 0);

  const CommandRun found = run_command(dir.path, {"stock", "avery"}, "", env);
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_EQ(found.out.rfind("Avery 5160 ", 0), 0u) << found.out;
  EXPECT_NE(found.out.find("\nAvery 8160 "), std::string::npos) << found.out;
  EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 2);
  EXPECT_EQ(found.err, "2 products of 4\n");
  const CommandRun none = run_command(dir.path, {"stock", "velvet"}, "", env);
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "0 products of 4\n");

  struct Case {
    std::vector<std::string> args;
    std::string error;  // first line; "" when it succeeds
    int code;
  } cases[] = {
      {{"form", "MAIL", "AV"}, "qnb: --stock=PART names the label stock (qnb stock WORDS finds it)", 2},
      {{"form", "--stock=5160", "MAIL", "AV"}, "qnb: several products match 5160:", 2},
      {{"form", "--stock=9999", "MAIL", "AV"}, "qnb: no label stock is named 9999", 2},
      {{"form", "--stock=RND1", "MAIL", "RD"}, "qnb: ", 1},
      {{"form", "--stock=8160", "MAIL", "av"}, "", 0},
      {{"form", "--stock=Avery 5160", "MAIL", "AV"}, "qnb: the form AV is there already in ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CommandRun r = run_command(dir.path, c.args, "", env);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    if (!c.error.empty()) {
      EXPECT_EQ(r.first_error().substr(0, c.error.size()), c.error) << r.err;
    }
  }
  // Both makers of 5160 are listed for the choice.
  const CommandRun several = run_command(dir.path, {"form", "--stock=5160", "MAIL", "AV"}, "", env);
  EXPECT_NE(several.err.find("\n  Avery 5160 "), std::string::npos) << several.err;
  EXPECT_NE(several.err.find("\n  Acme 5160 "), std::string::npos) << several.err;
  EXPECT_FALSE(fs::exists(dir / "RD.FRM"));
  ASSERT_TRUE(fs::exists(dir / "AV.FRM"));
  EXPECT_NE(file(dir / "AV.STK").find("stock=Avery 8160\n"), std::string::npos);

  // The PDF at the stock's geometry, to a file and through a pipe.
  const CommandRun pdf = run_command(dir.path, {"print", "--output=all.pdf", "MAIL", "ALL", "AV"}, "", env);
  EXPECT_EQ(pdf.exit_code, 0) << pdf.err;
  EXPECT_EQ(pdf.err, "printed 6 list entries of ALL to all.pdf\n");
  EXPECT_EQ(file(dir / "all.pdf").substr(0, 5), "%PDF-");
  const CommandRun piped = run_command(dir.path, {"print", "--device=pdf", "MAIL", "ALL", "AV"}, "", env);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(0, 5), "%PDF-");
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
    const std::string cmd = "pdftotext '" + (dir / "all.pdf").string() + "' '" + (dir / "all.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = file(dir / "all.txt");
    EXPECT_NE(text.find("Ann Smith"), std::string::npos) << text;
    EXPECT_NE(text.find("Austin, TX 78701"), std::string::npos) << text;
  }

  const CommandRun absent =
      run_command(dir.path, {"stock"}, "", {{"QNB_LABEL_CATALOGUE", (dir / "absent").string()}});
  EXPECT_EQ(absent.exit_code, 1);
  EXPECT_EQ(absent.first_error(), "qnb: no label stock catalogue in " + (dir / "absent").string());
}
