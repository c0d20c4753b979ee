#include "db/address_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

std::string padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

TEST(SoundCodeTest, Examples) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"SMITH", 19530}, {"Smith", 19530}, {"SMYTH", 19530}, {"SCHMIDT", 19253}, {"ADAMS", 1520},
      {"JACKSON", 10222}, {"LLOYD", 12300}, {"", -32000},
      {"O'BRIEN", 15650},  // the apostrophe counts as an A; the vowel start loses the B
      {"\x81XYZ", -336},   // not a letter, yet d[0] = 129 - 64: 65200 wraps in 16 bits
  };
  for (const auto& c : cases) {
    const std::string field = padded(c.name, 20);
    EXPECT_EQ(sound_code(field.data(), 20), c.code) << c.name;
  }
}

class AddressCodecTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    install(10);
    open_files();
  }
};

// Every field of the form filled with its own letter.
AddressForm lettered_form() {
  AddressForm form = blank_form();
  for (int f = 1; f <= k_address_fields; ++f) {
    for (int i = 0; i < k_address_field[f].width; ++i) form[k_address_field[f].offset + i] = static_cast<char>('@' + f);
  }
  return form;
}

TEST_F(AddressCodecTest, PackLeavesLinksAndUnpackRestores) {
  current_record.status = 1;
  current_record.key_slot = 7;
  current_record.next_same_name = 9;
  current_record.long_field = {1, 2, 3, 4, 5};
  const AddressForm form = lettered_form();
  pack_address(form);

  EXPECT_EQ(std::string(current_record.title.data(), 10), std::string(10, 'A'));
  EXPECT_EQ(std::string(current_record.street1.data(), 30), std::string(30, 'E'));
  EXPECT_EQ(std::string(current_record.city.data(), 20), std::string(20, 'H'));
  EXPECT_EQ(std::string(current_record.zip.data(), 5) + std::string(current_record.zip_ext.data(), 4), "JJJJJKKKK");
  EXPECT_EQ(std::string(current_record.list_indicators.data(), 4), "OPQR");
  EXPECT_EQ(std::string(lastname_text.data(), 20), std::string(20, 'D'));
  EXPECT_EQ(std::string(long_field_texts[0].data(), 30), std::string(30, 'F'));
  EXPECT_EQ(std::string(long_field_texts[4].data(), 30), std::string(30, 'U'));
  EXPECT_EQ(current_record.sound_code, sound_code(std::string(20, 'D').data(), 20));
  EXPECT_EQ(current_record.status, 1);
  EXPECT_EQ(current_record.key_slot, 7);
  EXPECT_EQ(current_record.next_same_name, 9);
  EXPECT_EQ(current_record.long_field[4], 5u);

  store_long_fields();
  EXPECT_EQ(current_record.long_field, (std::array<uint32_t, 5>{1, 2, 3, 4, 5}));
  AddressForm back;
  back.fill('x');
  unpack_address(back);
  EXPECT_EQ(std::string(back.data(), 300), std::string(form.data(), 300));
}

TEST_F(AddressCodecTest, LongFieldsAppendAndBlanksCostNothing) {
  const std::string blank(30, ' ');
  EXPECT_EQ(store_long_field(blank.data()), 0u);
  EXPECT_EQ(control_record.next_long_field, 1u);
  EXPECT_EQ(file_bytes("QN3"), blank);

  // The first text overwrites installation's blank record 1; later ones append.
  const std::string a = padded("Suite 100", 30), b = padded("Suite 200", 30);
  EXPECT_EQ(store_long_field(a.data()), 1u);
  EXPECT_EQ(store_long_field(b.data()), 2u);
  EXPECT_EQ(control_record.next_long_field, 3u);
  EXPECT_EQ(file_bytes("QN3"), a + b);
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(AddressCodecTest, FailedLongFieldWriteIsDiskFull) {
  dos_close(long_field_handle);
  long_field_handle = dos_open("T:\\MAIL.QN3", DosMode::read);
  const std::string a = padded("Suite 100", 30);
  EXPECT_EQ(store_long_field(a.data()), 0u);
  EXPECT_EQ(control_record.next_long_field, 1u);
  EXPECT_EQ(messages_shown(), Messages{"Disk is full"});
}

TEST_F(AddressCodecTest, FetchPresentDeletedNoneAndDamagedLongFields) {
  const AddressForm form = lettered_form();
  const uint16_t n = add_form(form);
  AddressForm out;
  fetch_address(n, out);
  EXPECT_EQ(std::string(out.data(), 300), std::string(form.data(), 300));

  // Deleted, and address 0: both blank; only the status differs.
  current_record.status = k_status_deleted;
  EXPECT_TRUE(write_address(current_record, n));
  fetch_address(n, out);
  EXPECT_EQ(std::string(out.data(), 300), std::string(300, ' '));
  EXPECT_EQ(current_record.status, k_status_deleted);
  current_record.status = 0;
  fetch_address(0, out);
  EXPECT_EQ(std::string(out.data(), 300), std::string(300, ' '));
  EXPECT_EQ(current_record.status, 0);

  // Long-field numbers past the file, or whose offset would wrap 32 bits
  // round to record 1, come out blank.
  current_record.long_field = {6, 0xFFFFFFFFu, 143165578u, 1, 0};
  unpack_address(out);
  for (int f : {6, 7, 19, 21})
    EXPECT_EQ(std::string(out.data() + k_address_field[f].offset, 30), std::string(30, ' ')) << f;
  EXPECT_EQ(std::string(out.data() + k_address_field[20].offset, 30), std::string(30, 'F'));
  EXPECT_TRUE(messages_shown().empty());
}

}  // namespace
