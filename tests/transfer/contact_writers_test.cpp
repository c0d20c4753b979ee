// The vCard writer's lines: folded within 75 bytes, never inside a
// character, and read back to the same values.
#include "transfer/contact_writers.h"

#include <gtest/gtest.h>

#include "tests/transfer/transfer_fixture.h"
#include "transfer/vcard_reader.h"

namespace {

TEST(ContactWritersTest, VcardLinesFoldWithinTheLimitAndReadBack) {
  // Comment lines of code page 437 letters (two bytes each in UTF-8) and
  // characters that are escaped.
  const AddressForm form = form_with({{2, "Jos\x82"}, {4, "M\x81ller; \\ Sons, Ltd"}, {19, std::string(30, '\x82')},
                                      {20, "a,b;c\\d " + std::string(20, '\x81')}, {21, std::string(30, ',')}});
  std::string card;
  write_vcard(form, vcard_uid("MAIL", 7), card);
  size_t start = 0;
  while (start < card.size()) {
    const size_t end = card.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = card.substr(start, end - start);
    EXPECT_LE(line.size(), 76u) << line;  // 75 and the blank of a continuation
    ASSERT_FALSE(line.empty());
    EXPECT_NE(static_cast<uint8_t>(line[line[0] == ' ' ? 1 : 0]) & 0xC0, 0x80u) << "a line starts inside a character";
    start = end + 2;
  }
  TransferInput in = input_from_bytes(card);
  VcardReader r;
  start_vcard(r, in);
  std::vector<std::string> values;
  ASSERT_EQ(next_vcard(r, values), VcardStatus::card);
  EXPECT_EQ(values[vc_family], "M\xC3\xBCller; \\ Sons, Ltd");
  std::string note;
  for (int i = 0; i < 30; ++i) note += "\xC3\xA9";
  note += "\na,b;c\\d ";
  for (int i = 0; i < 20; ++i) note += "\xC3\xBC";
  note += "\n" + std::string(30, ',');
  EXPECT_EQ(values[vc_note], note);
  EXPECT_EQ(next_vcard(r, values), VcardStatus::end);
}

TEST(ContactWritersTest, UidsStayTheSameForAnAddress) {
  EXPECT_EQ(vcard_uid("MAIL", 7), vcard_uid("MAIL", 7));
  EXPECT_NE(vcard_uid("MAIL", 7), vcard_uid("MAIL", 8));
  EXPECT_NE(vcard_uid("MAIL", 7), vcard_uid("CLUB", 7));
  const std::string u = vcard_uid("MAIL", 7);
  ASSERT_EQ(u.size(), 45u);  // urn:uuid: and 36 characters
  EXPECT_EQ(u.substr(0, 9), "urn:uuid:");
  EXPECT_EQ(u[9 + 14], '5');  // the version
}

}  // namespace
