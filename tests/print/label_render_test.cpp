// Label rendering: layouts and addresses in, the printed lines out.
#include "print/label_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/record_io.h"
#include "tests/db/db_fixture.h"
#include "tests/print/print_fixture.h"

namespace {

std::vector<std::string> label_lines(const FormSpec& f, const AddressForm& a, uint16_t number) {
  std::vector<char> block(static_cast<size_t>((f.lines_per_form + 1) * f.spaces_across), ' ');
  render_label(f, a, number, block.data());
  std::vector<std::string> lines;
  for (int r = 0; r <= f.lines_per_form; ++r) {
    std::string line(block.data() + r * f.spaces_across, static_cast<size_t>(f.spaces_across));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

const AddressForm john = address_with({{fld::first, "John"}, {fld::last, "Smith"}, {fld::zip, "12345"},
                                       {fld::exchange, "555"}, {fld::number, "1234"}});

AddressForm with(AddressForm a, int field, const std::string& text) {
  const AddressField& f = k_address_field[field];
  std::string padded = text;
  padded.resize(static_cast<size_t>(f.width), ' ');
  std::copy(padded.begin(), padded.end(), a.begin() + f.offset);
  return a;
}

struct RenderCase {
  const char* what;
  std::vector<std::string> layout;
  int width;
  AddressForm address;
  uint16_t number;
  std::vector<std::string> expected;  // every output line and the one after, trailing blanks cut
};

TEST(LabelRender, LayoutsGiveTheirLines) {
  const AddressForm q = with(john, fld::middle, "Q");
  const AddressForm plus4 = with(john, fld::zip_ext, "6789");
  const AddressForm area = with(john, fld::area, "800");
  const AddressForm house = with(with(with(john, fld::street1, "1 Main St"), fld::city, "Boston"), fld::state, "MA");
  const AddressForm long_street = with(john, fld::street1, "12345678");
  const AddressForm accented = with(john, fld::first, "Jos\x82");
  const std::vector<RenderCase> cases = {
      {"squeezed name, no middle initial", {"@F M. L"}, 20, john, 1, {"John Smith", ""}},
      {"squeezed name with middle initial", {"@F M. L"}, 20, q, 1, {"John Q. Smith", ""}},
      {"fixed columns", {"FFFFFFFFFF LLLLLLLLLL"}, 25, john, 1, {"John       Smith", ""}},
      {"zip without +4: the hyphen goes", {"ZZZZZ-ZZZZ"}, 12, john, 1, {"12345", ""}},
      {"zip with +4", {"ZZZZZ-ZZZZ"}, 12, plus4, 1, {"12345-6789", ""}},
      {"nine Z read all nine", {"ZZZZZZZZZ"}, 12, plus4, 1, {"123456789", ""}},
      {"squeezed zip with +4", {"@ZZZZZZZZZ"}, 12, plus4, 1, {"12345-6789", ""}},
      {"squeezed zip without +4", {"@ZZZZZZZZZ"}, 12, john, 1, {"12345", ""}},
      {"phone with blank area code", {"(PPP) PPP-PPPP"}, 16, john, 1, {"      555-1234", ""}},
      {"phone with area code", {"(PPP) PPP-PPPP"}, 16, area, 1, {"(800) 555-1234", ""}},
      {"squeezed phone leaves out the empty part", {"@PPPPPPPPPP"}, 16, john, 1, {"555-1234", ""}},
      {"squeezed phone, all parts", {"@PPPPPPPPPP"}, 16, area, 1, {"800-555-1234", ""}},
      {"address number right-aligned", {"#####"}, 8, john, 42, {"   42", ""}},
      {"address number squeezed", {"@### L"}, 12, john, 42, {"42 Smith", ""}},
      {"address number wider than its run moves the line", {"## LLLLL"}, 12, john, 12345, {"12345 Smith", ""}},
      {"a short run cuts the value", {"F"}, 8, john, 1, {"J", ""}},
      {"squeezed, a short run prints it all", {"@F"}, 8, john, 1, {"John", ""}},
      {"codes in lower case", {"ff ll"}, 8, john, 1, {"Jo Sm", ""}},
      {"literal keeps its columns, the rest moves left", {"\"Dear\" F"}, 12, john, 1, {" Dear J", ""}},
      {"squeezed literal then name", {"@\"Dear \"F"}, 12, john, 1, {" Dear John", ""}},
      {"literal with code letters", {"\"Zip\" ZZZZZ"}, 12, john, 1, {" Zip 12345", ""}},
      {"literal left open runs to its row's end and continues",
       {"\"Hello", "  world\" F"},
       12,
       john,
       1,
       {" Hello", "   world J", ""}},
      {"squeezed text past the line's end is lost", {"@1", ""}, 5, long_street, 1, {"12345", "", ""}},
      {"an accented last letter is not a blank", {"@F L"}, 12, accented, 1, {"Jos\x82 Smith", ""}},
      {"blank street lines close up",
       {"FFFFFFFFFF LLLLLLLLLL", "1111111111", "2222222222", "3333333333", "CCCCCCCCCC, SS ZZZZZ"},
       25,
       house,
       1,
       {"John       Smith", "1 Main St", "Boston    , MA 12345", "", "", ""}},
      {"a literal keeps a blank street line", {"\"Attn\" 2222", "CCCCCC"}, 12, house, 1, {" Attn", "Boston", ""}},
      {"a blank last name does not close up", {"LLLL", "CCCCCC"}, 12, with(house, fld::last, ""), 1,
       {"", "Boston", ""}},
      {"comment lines close up too", {"444", "SS"}, 12, house, 1, {"MA", "", ""}},
      {"list indicators", {"VWXY"}, 8, with(john, fld::list1, "A"), 1, {"A", ""}},
  };
  for (const RenderCase& c : cases) {
    const FormSpec f = make_form(c.layout, c.width);
    EXPECT_EQ(label_lines(f, c.address, c.number), c.expected) << c.what;
  }
}

TEST(LabelRender, QuickPrintFillsOnlyItsCopies) {
  const FormSpec f = make_form({"@F L"}, 12, 3, 1);
  LabelRun run;
  start_label_run(run, 1, 2);
  run.print_record = john;
  std::vector<char> row(label_row_bytes(f), 'x');
  render_label_row(f, run, row.data(), 7);
  EXPECT_EQ(std::string(row.data(), 36), std::string("John Smith  John Smith              "));
}

class LabelRowTest : public DbTest {};

// The list of the row tests: address numbers, 0 for a removed entry.
std::vector<uint16_t> test_list;
uint16_t test_address_at(unsigned& position, int step) {
  while (position >= 1 && position <= test_list.size() && test_list[position - 1] == 0) position += static_cast<unsigned>(step);
  return position >= 1 && position <= test_list.size() ? test_list[position - 1] : 0;
}

std::vector<std::string> rows_of_run(const FormSpec& f, LabelRun& run) {
  std::vector<std::string> rows;
  std::vector<char> row(label_row_bytes(f));
  for (int guard = 0; guard < 20; ++guard) {
    render_label_row(f, run, row.data(), 0);
    std::string text(row.data(), static_cast<size_t>(f.forms_across * f.spaces_across));
    if (run.list_position > run.list_count && text.find_first_not_of(' ') == std::string::npos) break;
    rows.push_back(text);
  }
  return rows;
}

TEST_F(LabelRowTest, CopiesContinueAcrossRowsAndDeletedAddressesArePassed) {
  install(16);
  open_files();
  const uint16_t a = add_address("ADAMS", "ANN", "11111");
  const uint16_t b = add_address("BROWN", "BOB", "22222");
  const uint16_t gone = add_address("GONE", "GUS", "33333");
  const uint16_t c = add_address("COX", "CAL", "44444");
  AddressRecord deleted = blank_address_record();
  deleted.status = k_status_deleted;
  ASSERT_TRUE(write_address(deleted, gone));

  const FormSpec f = make_form({"LLLL"}, 4, 2);
  LabelRun run;
  run.address_at = test_address_at;

  struct Case {
    std::vector<uint16_t> list;
    unsigned start, copies;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {{a, b, c}, 1, 3, {"ADAMADAM", "ADAMBROW", "BROWBROW", "COX COX ", "COX     "}},
      {{a, gone, 0, c}, 1, 1, {"ADAMCOX "}},
      {{a, b, c}, 2, 1, {"BROWCOX "}},
      {{a, b, gone}, 1, 1, {"ADAMBROW"}},
      {{gone}, 1, 1, {}},
  };
  for (const Case& k : cases) {
    test_list = k.list;
    run.list_count = static_cast<unsigned>(k.list.size());
    start_label_run(run, k.start, k.copies);
    EXPECT_EQ(rows_of_run(f, run), k.rows) << k.list.size() << " entries, copies " << k.copies;
  }
}

}  // namespace
