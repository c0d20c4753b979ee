// vCards of versions 2.1, 3.0 and 4.0 read into their columns.
#include "transfer/vcard_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Card = std::map<VcardColumn, std::string>;  // the columns that hold something

std::vector<Card> read_cards(const std::string& bytes, std::string* error = nullptr) {
  TransferInput in = input_from_bytes(bytes);
  VcardReader r;
  start_vcard(r, in);
  std::vector<Card> cards;
  std::vector<std::string> values;
  for (;;) {
    const VcardStatus st = next_vcard(r, values);
    if (st == VcardStatus::error && error) *error = r.error;
    if (st != VcardStatus::card) break;
    Card c;
    for (int i = 0; i < k_vcard_columns; ++i)
      if (!values[static_cast<size_t>(i)].empty()) c[static_cast<VcardColumn>(i)] = values[static_cast<size_t>(i)];
    cards.push_back(c);
  }
  return cards;
}

TEST(VcardReaderTest, Cards) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Card> cards;
  } const cases[] = {
      {"4.0 with escapes and a folded line",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:John Smith\r\nN:Smith;John;Q;Dr.;\r\n"
       "ADR;TYPE=home:;;1 Main St\\nApt 4;Spring\r\n field;IL;62701-1234;USA\r\n"
       "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+1-217-555-0100\r\nNOTE:Likes \\\"big\\\" print\\, golf\\; tea\r\n"
       "END:VCARD\r\n",
       {{{vc_family, "Smith"}, {vc_given, "John"}, {vc_additional, "Q"}, {vc_prefix, "Dr."},
         {vc_street, "1 Main St\nApt 4"}, {vc_city, "Springfield"}, {vc_region, "IL"},
         {vc_postal_code, "62701-1234"}, {vc_country, "USA"}, {vc_phone, "+1-217-555-0100"},
         {vc_note, "Likes \\\"big\\\" print, golf; tea"}}}},
      {"3.0: the home address and phone, not the first; groups and types in any case",
       "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;;;\nitem1.ADR;TYPE=WORK:;;9 Office Rd;Chicago;IL;60601;\n"
       "ADR;type=HOME;type=pref:;Suite 5;2 Home Ln;Peoria;IL;61602;\nTEL;TYPE=FAX:111\nTEL;TYPE=CELL:222\n"
       "TEL;TYPE=HOME,VOICE:333\nORG:Acme;Sales\nEND:VCARD\n",
       {{{vc_family, "Doe"}, {vc_given, "Jane"}, {vc_street, "2 Home Ln\nSuite 5"}, {vc_city, "Peoria"},
         {vc_region, "IL"}, {vc_postal_code, "61602"}, {vc_phone, "333"}, {vc_organization, "Acme, Sales"}}}},
      {"2.1: bare types, QUOTED-PRINTABLE with a soft break, CHARSET",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n"
       "TEL;HOME;VOICE:555-1234\r\nNOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0Asecond =\r\nline\r\n"
       "ADR;HOME;CHARSET=ISO-8859-1:;;Stra\xDF" "e 1;K\xF6ln;;50667;\r\nEND:VCARD\r\n",
       {{{vc_family, "M\xC3\xBCller"}, {vc_given, "J\xC3\xB6rg"}, {vc_phone, "555-1234"},
         {vc_note, "first line\nsecond line"}, {vc_street, "Stra\xC3\x9F" "e 1"}, {vc_city, "K\xC3\xB6ln"},
         {vc_postal_code, "50667"}}}},
      {"FN only when there is no N; several cards; text outside cards ignored",
       "junk\nBEGIN:VCARD\nFN:Ann Lee\nEND:VCARD\nBEGIN:VCARD\nN:Roe;Rick\nFN:Ignored Name\nEND:VCARD\n",
       {{{vc_full_name, "Ann Lee"}}, {{vc_family, "Roe"}, {vc_given, "Rick"}}}},
      {"our list indicators, a nested card's properties left out",
       "BEGIN:VCARD\nN:A;B\nX-QUENBY-LISTS:X Z\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nN:Other;One\nEND:VCARD\n"
       "END:VCARD\n",
       {{{vc_family, "A"}, {vc_given, "B"}, {vc_list1, "X"}, {vc_list3, "Z"}}}},
      {"a card the file ends in is taken", "BEGIN:VCARD\nN:Cut;Off", {{{vc_family, "Cut"}, {vc_given, "Off"}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_cards(c.bytes), c.cards) << c.what;
}

TEST(VcardReaderTest, LongLines) {
  const std::string big(k_max_vcard_line + 10, 'x');
  std::string error;
  // A photo of any size is passed over; a note over the limit ends the reading.
  EXPECT_EQ(read_cards("BEGIN:VCARD\nPHOTO;ENCODING=b:" + big + "\nN:A;B\nEND:VCARD\n").size(), 1u);
  EXPECT_EQ(read_cards("BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nNOTE:" + big + "\nEND:VCARD\n", &error).size(),
            1u);
  EXPECT_EQ(error, "Line 5: a line longer than 1,000,000 bytes");
  std::string folded = "BEGIN:VCARD\nNOTE:x";
  for (int i = 0; i < 20000; ++i) folded += "\n " + std::string(60, 'y');
  error.clear();
  EXPECT_TRUE(read_cards(folded + "\nEND:VCARD\n", &error).empty());
  EXPECT_EQ(error, "Line 2: a line longer than 1,000,000 bytes");
}

}  // namespace
