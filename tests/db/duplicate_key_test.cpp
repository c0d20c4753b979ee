#include "db/duplicate_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct WordsCase {
  const char* text;  // code page 437
  const char* words;
};

TEST(CompareWords, FoldsCaseAccentsPunctuationAndBlanks) {
  const WordsCase cases[] = {
      {"Smith", "SMITH"},
      {"  ROBERT   smith ", "ROBERT SMITH"},
      {"M\x81ller", "MULLER"},            // ü
      {"Fran\x87ois", "FRANCOIS"},        // ç
      {"\x90mile", "EMILE"},              // É
      {"Stra\xE1" "e", "STRASSE"},         // ß
      {"\x92sop", "AESOP"},                // Æ
      {"O'Brien", "OBRIEN"},
      {"Smith-Jones", "SMITH JONES"},
      {"J.", "J"},
      {"12 Oak St.", "12 OAK ST"},
      {"12 Oak St, #3", "12 OAK ST # 3"},
      {"#3", "# 3"},
      {"\x01\x02!?", ""},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(compare_words(c.text), c.words) << c.text;
}

TEST(CompareName, DropsEveryBlank) {
  EXPECT_EQ(compare_name("Mc Donald"), compare_name("McDonald"));
  EXPECT_EQ(compare_name("De la Cruz"), "DELACRUZ");
  EXPECT_EQ(compare_name("  "), "");
}

TEST(GivenName, NicknamesStandForTheirGivenName) {
  const std::pair<const char*, const char*> cases[] = {
      {"BOB", "ROBERT"},  {"ROB", "ROBERT"},      {"BOBBY", "ROBERT"}, {"LIZ", "ELIZABETH"},
      {"BETH", "ELIZABETH"}, {"BILL", "WILLIAM"}, {"WILL", "WILLIAM"}, {"ROBERT", "ROBERT"},
      {"CHRIS", "CHRIS"},  // two given names: not mapped
      {"ZELDA", "ZELDA"},
  };
  for (const auto& [nick, given] : cases) EXPECT_EQ(given_name(nick), given) << nick;
}

struct StreetCase {
  const char* line;
  const char* house;
  const char* street;
};

TEST(NormalizeStreet, PostalAbbreviationsAndTheHouseNumberExact) {
  const StreetCase cases[] = {
      {"12 Oak Street", "12", "OAK ST"},
      {"12 OAK ST.", "12", "OAK ST"},
      {"12  Oak   St", "12", "OAK ST"},
      {"350 North Main Avenue", "350", "N MAIN AVE"},
      {"350 N. Main Ave", "350", "N MAIN AVE"},
      {"9 Elm Boulevard Southwest", "9", "ELM BLVD SW"},
      {"12 Oak St Apartment 3", "12", "OAK ST APT 3"},
      {"12 Oak St #3", "12", "OAK ST APT 3"},
      {"12 Oak St Apt. 3", "12", "OAK ST APT 3"},
      {"100 Park Place Suite 200", "100", "PARK PL STE 200"},
      {"12A Oak St", "12A", "OAK ST"},
      {"PO Box 55", "", "PO BOX 55"},
      {"", "", ""},
  };
  for (const StreetCase& c : cases) {
    std::string house;
    std::string street;
    normalize_street(c.line, &house, &street);
    EXPECT_EQ(house, c.house) << c.line;
    EXPECT_EQ(street, c.street) << c.line;
  }
  std::string h12;
  std::string h14;
  std::string s;
  normalize_street("12 Oak St", &h12, &s);
  normalize_street("14 Oak St", &h14, &s);
  EXPECT_NE(h12, h14);
}

template <size_t N>
void put(std::array<char, N>& field, const char* text) {
  field.fill(' ');
  std::memcpy(field.data(), text, std::min(N, std::strlen(text)));
}

TEST(DuplicateKey, FromTheStoredRecord) {
  AddressRecord r = blank_address_record();
  put(r.first_name, "Bobby");
  put(r.middle_initial, "j");
  put(r.last_name, "M\x81ller");
  put(r.street1, "12 Oak Street");
  put(r.zip, "12345");
  put(r.zip_ext, "6789");
  put(r.phone_area, "555");
  put(r.phone_exchange, "123");
  put(r.phone_number, "4567");
  const DuplicateKey k = duplicate_key(7, r);
  EXPECT_EQ(k.number, 7);
  EXPECT_EQ(k.last, "MULLER");
  EXPECT_EQ(k.first, "BOBBY");
  EXPECT_EQ(k.given, "ROBERT");
  EXPECT_EQ(k.middle, 'J');
  EXPECT_EQ(k.house, "12");
  EXPECT_EQ(k.street, "OAK ST");
  EXPECT_EQ(k.zip5, "12345");
  EXPECT_EQ(k.phone, "5551234567");
  EXPECT_EQ(household_key(k), "12|OAK ST|12345");

  put(r.phone_area, "   ");
  put(r.phone_exchange, "   ");
  put(r.phone_number, "12");
  put(r.zip, "     ");
  const DuplicateKey blank = duplicate_key(8, r);
  EXPECT_EQ(blank.phone, "");  // too few digits to tell anyone apart
  EXPECT_EQ(household_key(blank), "");
}

}  // namespace
