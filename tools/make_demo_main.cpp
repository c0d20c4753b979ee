// Writes the demo database DEMO (DEMO.QN1, .QN2, .QN3), the list ALL of all
// its addresses and a QNB.SET naming the database into a directory, through
// the program's own storage code, so that labels can be printed at once. Every name,
// street and town is invented; phone numbers use the 555-01xx range that is
// kept for fiction.
//
//   make_demo DIRECTORY
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "address/address_manager.h"
#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "lists/automatic_list.h"
#include "lists/list_file.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_addresses = 300;
constexpr uint16_t k_demo_capacity = 2000;

// Deterministic, so every build makes the same demo.
uint32_t seed = 20240601;
uint32_t next_random() {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}
int pick(int n) { return static_cast<int>(next_random() % static_cast<uint32_t>(n)); }
template <size_t N>
const char* pick_from(const char* const (&list)[N]) {
  return list[pick(static_cast<int>(N))];
}

// Invented last names; the spelling variants on each line share a sound code.
constexpr const char* k_last_names[] = {
    "Tollivant",  "Tolivant",    "Tollevant",  "Marrowby",   "Merroby",     "Marroby",    "Quillfeather",
    "Thistlewood", "Penwarden",  "Penwardin",  "Crestmoor",  "Dunhallow",   "Fenniworth", "Hollisbrook",
    "Ambersley",  "Brackwater",  "Calloway",   "Draycott",   "Elmsworth",   "Farrowdale", "Gildersleeve",
    "Harrowgate", "Ingleby",     "Jessamine",  "Kittredge",  "Larkhill",    "Mossgrove",  "Nettlefold",
    "Oakenshaw",  "Pellingham",  "Quarrington", "Rookwood",  "Saltonstall", "Tamblyn",    "Underhay",
    "Vellacott",  "Whitlock",    "Yarrowby",   "Zennor",
};
constexpr const char* k_first_names[] = {
    "Ada",   "Bram",  "Celia", "Dorian", "Edith", "Felix", "Greta", "Hollis", "Iris",  "Jasper",
    "Kit",   "Lena",  "Milo",  "Nora",   "Otto",  "Pearl", "Quinn", "Rosa",   "Silas", "Tessa",
    "Ulric", "Vera",  "Wendell", "Xenia", "Yves",  "Zora",  "Alden", "Briony", "Cyril", "Delphine",
};
constexpr const char* k_titles[] = {"", "", "", "Mr", "Ms", "Mrs", "Dr", "Rev"};
constexpr const char* k_street_names[] = {
    "Larkspur",  "Copperleaf", "Heron Glen", "Millrace", "Juniper",  "Sorrel",  "Kestrel",
    "Bramblegate", "Old Quarry", "Lantern",  "Willowmere", "Foxglove", "Tidewater", "Orchard Rise",
};
constexpr const char* k_street_kinds[] = {"Street", "Lane", "Road", "Avenue", "Court", "Way", "Drive"};
constexpr const char* k_second_lines[] = {"Apt 3B", "Suite 210", "Unit 7", "PO Box 118", "Floor 2", "Rear Cottage"};
constexpr const char* k_comments[] = {
    "Holiday card list",      "Prefers contact by phone", "Met at the spring fair", "Annual newsletter",
    "Volunteer - food drive", "Send catalogue in March",  "Book club",              "Former neighbour",
};
constexpr const char* k_second_comments[] = {"Ask about the garden tour", "Allergic to lilies", "Renewed in May"};

struct Town {
  const char* name;
  const char* state;
  const char* zips[3];
  const char* area;
};
constexpr Town k_towns[] = {
    {"Brindle Falls", "NY", {"12841", "12843", "12847"}, "518"},
    {"Ostwick", "PA", {"17322", "17325", "17329"}, "717"},
    {"Harrow Bend", "OH", {"44611", "44613", "44618"}, "330"},
    {"Cedar Reach", "VT", {"05734", "05736", "05739"}, "802"},
    {"Millbrook Cove", "ME", {"04551", "04553", "04556"}, "207"},
    {"Pelham Crossing", "NC", {"27514", "27516", "27519"}, "919"},
    {"Sorrel Springs", "CO", {"80422", "80425", "80427"}, "303"},
    {"Wrenfield", "OR", {"97361", "97364", "97368"}, "503"},
    {"Lanternbury", "MA", {"01742", "01745", "01748"}, "978"},
    {"Tamarack Bend", "MN", {"55612", "55614", "55616"}, "218"},
};

void put(AddressForm& form, int field, const std::string& text) {
  const AddressField& f = k_address_field[field];
  std::memcpy(form.data() + f.offset, text.data(), text.size() < static_cast<size_t>(f.width) ? text.size() : f.width);
}

AddressForm make_address(int i) {
  AddressForm form = blank_form();
  const Town& town = k_towns[pick(10)];
  put(form, 1, pick_from(k_titles));
  put(form, 2, pick_from(k_first_names));
  if (pick(3) == 0) put(form, 3, std::string(1, static_cast<char>('A' + pick(26))));
  put(form, 4, pick_from(k_last_names));
  put(form, 5, std::to_string(1 + pick(1999)) + " " + pick_from(k_street_names) + " " + pick_from(k_street_kinds));
  if (pick(5) == 0) put(form, 6, pick_from(k_second_lines));
  if (pick(40) == 0) put(form, 7, "c/o Harbour Office");
  put(form, 8, town.name);
  put(form, 9, town.state);
  put(form, 10, town.zips[pick(3)]);
  if (pick(3) == 0) put(form, 11, std::to_string(1000 + pick(9000)));
  if (pick(3) != 0) {
    put(form, 12, town.area);
    put(form, 13, "555");
    put(form, 14, "01" + std::to_string(10 + pick(90)));
  }
  for (int k = 0; k < 4; ++k)
    if (pick(4) == 0) put(form, 15 + k, std::string(1, "XABC"[pick(4)]));
  if (pick(4) == 0) put(form, 19, pick_from(k_comments));
  if (pick(12) == 0) put(form, 20, pick_from(k_second_comments));
  if (i % 97 == 0) put(form, 21, "Demo record " + std::to_string(i));
  return form;
}

bool fail(const char* what) {
  std::fprintf(stderr, "make_demo: %s\n", what);
  return false;
}

bool write_demo() {
  db_path = "DEMO";
  split_database_path();
  max_addresses = k_demo_capacity;
  key_table_size = k_demo_capacity;
  if (!create_database_files()) return fail("cannot create DEMO.QN1, DEMO.QN2 and DEMO.QN3");
  db_access_mode = AccessMode::read_write;
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  if (address_handle == k_no_handle || key_handle == k_no_handle || long_field_handle == k_no_handle)
    return fail("cannot open the new files");
  if (!read_control_record()) return fail("cannot read the control record");
  db_open = true;

  // No two demo addresses are duplicates of each other (same last name,
  // first name and zip code), so the demo never asks about one.
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  int stored = 0;
  for (int i = 1; stored < k_addresses && i < 10 * k_addresses; ++i) {
    const AddressForm form = make_address(i);
    const auto key = std::make_tuple(std::string(form.data() + 26, 20), std::string(form.data() + 10, 15),
                                     std::string(form.data() + 158, 9));
    if (!seen.insert(key).second) continue;
    const uint16_t n = control_record.next_address_number;
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    store_long_fields();
    current_record.status = k_status_new;
    if (!write_address(current_record, n)) return fail("cannot write an address");
    ++control_record.next_address_number;
    ++address_count;
    ++stored;
  }
  // A few deleted addresses, as a database in use has them.
  for (uint16_t n = 23; n < control_record.next_address_number; n = static_cast<uint16_t>(n + 47)) {
    if (!read_address(current_record, n)) return fail("cannot read an address back");
    delete_address(n);
  }
  commit_database();
  // Built after the commit, so that it carries the database's change counter
  // and is not offered for updating.
  if (!create_list_file("ALL.LST") || !start_new_list(ListKind::all_addresses)) return fail("cannot create ALL.LST");
  CheckedCriteria all;
  for (SelectionCriterion& r : all.records) r = blank_criterion();
  if (!store_criteria(all)) return fail("cannot write the criteria of ALL.LST");
  const BuildCounts counts =
      select_addresses(compile_selection(ListKind::all_addresses, all.records, false), BuildWatch{});
  if (counts.selected == 0 || !commit_list_rewrite()) return fail("cannot fill ALL.LST");
  close_list();
  close_database();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIRECTORY\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "make_demo: cannot enter %s\n", argv[1]);
    return 1;
  }
  if (!write_demo()) return 1;
  settings = default_settings();
  settings.db_path = "DEMO";
  if (!save_settings()) {
    std::fprintf(stderr, "make_demo: cannot write QNB.SET\n");
    return 1;
  }
  return 0;
}
