/*
 * Checks a layer that offers DOS-style file calls on top of host directories: drive and path
 * mapping, error codes, handles, positioned transfers, 8.3 wildcards and directory search. Fixture
 * cases start with a fresh temporary tree; environment variables point drives A: and C: into it,
 * and the process works in a directory below C:. A case plants mixed-case files through the host
 * library, calls the DOS functions with DOS spellings, then compares results, the error code and
 * the tree itself. Environment and current directory belong to the whole process, so these cases
 * must not run in parallel threads.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/shell/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// A scratch tree: drive A: is <root>/a, drive C: is <root>/c (unless a case
// leaves it unset), and the current directory is <root>/c/work.
class DosFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep test processes running at the same time out of each
    // other's trees.
    root_ = fs::temp_directory_path() / ("qnb_dos_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "c" / "work");
    // Must be read before the change below, as TearDown goes back to it.
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "c" / "work");
    setenv("QNB_DRIVE_A", (root_ / "a").c_str(), 1);
    setenv("QNB_DRIVE_C", (root_ / "c").c_str(), 1);
    // A value inherited from the caller's environment would give B: a directory and break the
    // cases that expect an invalid drive.
    unsetenv("QNB_DRIVE_B");
  }

  void TearDown() override {
    unsetenv("QNB_DRIVE_A");
    unsetenv("QNB_DRIVE_C");
    // Leaves the tree before it is removed, so the process does not end up in a deleted directory.
    fs::current_path(old_cwd_);
    std::error_code ignored;
    // The permissions case takes the write right from a/ro, and without it the entries inside
    // cannot be removed. In the other cases the directory does not exist, and the error is
    // dropped.
    fs::permissions(root_ / "a" / "ro", fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }

  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  // Makes missing parent directories and replaces an existing file. The temporary stream closes at
  // the end of the statement, so the bytes are written before the next call looks at the file.
  void touch(const std::string& rel, const std::string& bytes = "x") const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }

  fs::path root_;
  fs::path old_cwd_;
};

// Needs a case-sensitive host file system: MAIL.LST and mail.lst have to be two files. In byte
// order "A" (65) comes before "a" (97), which is why A:\twin\ABC gives Abc and not aBC.
TEST_F(DosFileTest, PathMapping) {
  touch("a/Data/Mail.qn1");
  touch("a/Data/MAIL.LST");
  touch("a/Data/mail.lst");
  touch("a/Twin/Abc");
  touch("a/Twin/aBC");
  touch("c/work/Local.txt");
  // Names relative to C: stay relative in the result, and "sub\.." is carried over without being
  // collapsed, even though sub does not exist.
  const struct {
    const char* dos;
    std::string host;
  } cases[] = {
      {"A:\\DATA\\MAIL.QN1", at("a/Data/Mail.qn1")},
      {"a:/data/mail.QN1", at("a/Data/Mail.qn1")},
      {"A:\\DATA\\MAIL.LST", at("a/Data/MAIL.LST")},  // exact match first
      {"A:\\DATA\\Mail.Lst", at("a/Data/MAIL.LST")},  // else the first in byte order
      {"A:\\twin\\ABC", at("a/Twin/Abc")},
      {"A:\\DATA\\NEW\\X.Y", at("a/Data/NEW/X.Y")},  // missing names keep their case
      {"A:data\\mail.lst", at("a/Data/mail.lst")},    // another drive: from its root
      {"A:", at("a")},
      {"\\WORK\\LOCAL.TXT", at("c/work/Local.txt")},  // the root of C:
      {"C:\\work\\local.txt", at("c/work/Local.txt")},
      {"LOCAL.TXT", "Local.txt"},                      // the current directory
      {"C:local.txt", "Local.txt"},
      {"sub\\..\\Local.txt", "sub/../Local.txt"},
      {"", "."},
  };
  for (const auto& c : cases) {
    std::string host;
    ASSERT_TRUE(dos_host_path(c.dos, &host)) << c.dos;
    EXPECT_EQ(host, c.host) << c.dos;
  }
}

TEST_F(DosFileTest, DrivesWithoutDirectory) {
  std::string host;
  EXPECT_FALSE(dos_host_path("B:\\X", &host));
  EXPECT_EQ(dos_error(), k_dos_invalid_drive);
  EXPECT_EQ(dos_open("B:\\X", DosMode::read), k_no_handle);
  EXPECT_EQ(dos_error(), k_dos_invalid_drive);
  uint64_t free_bytes = 0, total = 0;
  EXPECT_FALSE(dos_disk_space("B:\\", &free_bytes, &total));
  EXPECT_EQ(dos_error(), k_dos_invalid_drive);

  // Without QNB_DRIVE_C, C: is the file system root.
  unsetenv("QNB_DRIVE_C");
  // Missing names keep their case, so the lower-case result shows that the host's own /tmp was
  // found.
  ASSERT_TRUE(dos_host_path("\\TMP", &host));
  EXPECT_EQ(host, "/tmp");
  ASSERT_TRUE(dos_host_path("C:\\", &host));
  EXPECT_EQ(host, "/");

  EXPECT_TRUE(dos_disk_space("A:\\", &free_bytes, &total));
  EXPECT_GT(total, 0u);
  EXPECT_LE(free_bytes, total);
  EXPECT_TRUE(dos_disk_space("", &free_bytes, &total));
  // Space belongs to the drive, so a missing directory in the path is no error.
  EXPECT_TRUE(dos_disk_space("A:\\NO\\SUCH\\", &free_bytes, &total));
  // The headless console takes every drive's free space from QNB_FREE_BYTES.
  ASSERT_TRUE(start_headless(""));
  // More than 32 bits hold: a count cut to 32 bits would come out as 3705032704.
  setenv("QNB_FREE_BYTES", "8000000000", 1);
  EXPECT_TRUE(dos_disk_space("A:", &free_bytes, &total));
  unsetenv("QNB_FREE_BYTES");
  EXPECT_EQ(free_bytes, 8000000000u);
  EXPECT_GE(total, free_bytes);
  EXPECT_FALSE(dos_disk_space("B:", &free_bytes, &total));

  // The letter comes back as written, not in upper case; a path without a drive counts as C:.
  EXPECT_EQ(dos_drive_letter("a:\\x"), 'a');
  EXPECT_EQ(dos_drive_letter("\\x"), 'C');
}

// Existing directories and files are matched without regard to case and keep their host spelling.
// Only a name that create has to add is put in upper case: data\new.lst becomes Data/NEW.LST.
TEST_F(DosFileTest, CreateUsesUpperCaseForNewNamesOnly) {
  touch("a/Data/Mail.qn1", "old contents");
  DosHandle h = dos_create("A:\\data\\new.lst");
  ASSERT_NE(h, k_no_handle);
  dos_close(h);
  EXPECT_TRUE(fs::is_regular_file(root_ / "a/Data/NEW.LST"));

  h = dos_create("a:\\DATA\\MAIL.QN1");  // an existing file keeps its name
  ASSERT_NE(h, k_no_handle);
  // Creating over an existing file empties it: the 12 old bytes are gone before anything is
  // written.
  EXPECT_EQ(dos_file_size(h), 0);
  dos_close(h);
  EXPECT_EQ(fs::file_size(root_ / "a/Data/Mail.qn1"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "a/Data/MAIL.QN1"));

  EXPECT_TRUE(dos_delete("A:\\DATA\\new.LST"));
  EXPECT_FALSE(fs::exists(root_ / "a/Data/NEW.LST"));
}

// A missing last name is "file not found"; a missing directory before it, or a plain file used as
// one, is "path not found".
TEST_F(DosFileTest, ErrorCodes) {
  touch("a/Data/f.txt");
  const struct {
    const char* path;
    DosMode mode;
    int error;
  } cases[] = {
      {"A:\\DATA\\NONE.TXT", DosMode::read, k_dos_file_not_found},
      {"A:\\NODIR\\F.TXT", DosMode::read, k_dos_path_not_found},
      {"A:\\DATA\\F.TXT\\X", DosMode::read, k_dos_path_not_found},
      {"A:\\DATA", DosMode::read, k_dos_access_denied},  // a directory is no file
      {"A:\\DATA", DosMode::read_write, k_dos_access_denied},
      {"Q:\\F.TXT", DosMode::read, k_dos_invalid_drive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_open(c.path, c.mode), k_no_handle) << c.path;
    // The code is read straight after the failing call, before another DOS call can replace it.
    EXPECT_EQ(dos_error(), c.error) << c.path;
  }
  EXPECT_FALSE(dos_file_exists("A:\\DATA"));
  EXPECT_FALSE(dos_delete("A:\\DATA\\NONE.TXT"));
  EXPECT_EQ(dos_error(), k_dos_file_not_found);
  EXPECT_EQ(dos_create("A:\\NODIR\\NEW.TXT"), k_no_handle);
  EXPECT_EQ(dos_error(), k_dos_path_not_found);
}

// A blocking open of a FIFO for reading or writing alone waits for the other end, so a wrong
// result here could hang the run. The first check is an ASSERT to end the case before the calls
// that might wait.
TEST_F(DosFileTest, FifoIsRefusedWithoutWaiting) {
  const fs::path fifo = root_ / "a" / "PIPE.LST";
  if (std::system(("mkfifo '" + fifo.string() + "'").c_str()) != 0 || !fs::is_fifo(fifo)) GTEST_SKIP() << "no mkfifo";
  // Read-write first: it opens a FIFO at once, where reading alone would wait
  // for a writer.
  ASSERT_EQ(dos_open("A:\\PIPE.LST", DosMode::read_write), k_no_handle);
  EXPECT_EQ(dos_error(), k_dos_access_denied);
  EXPECT_EQ(dos_create("A:\\PIPE.LST"), k_no_handle);
  EXPECT_EQ(dos_open("A:\\PIPE.LST", DosMode::write), k_no_handle);
  EXPECT_FALSE(dos_file_exists("A:\\PIPE.LST"));
}

TEST_F(DosFileTest, WriteRefusedByPermissionsIsAccessDenied) {
  touch("a/ro/MAIL.QN1");
  fs::permissions(root_ / "a/ro/MAIL.QN1", fs::perms::owner_read | fs::perms::group_read);
  // Read and search rights stay, so the file can still be found; adding or removing entries is
  // what the directory now refuses.
  fs::permissions(root_ / "a/ro", fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions refuse nobody when the tests run as root.
  if (std::ofstream(root_ / "a/ro/MAIL.QN1", std::ios::app)) GTEST_SKIP() << "permissions do not refuse writes here";
  for (const DosMode mode : {DosMode::write, DosMode::read_write}) {
    EXPECT_EQ(dos_open("A:\\RO\\MAIL.QN1", mode), k_no_handle);
    EXPECT_EQ(dos_error(), k_dos_access_denied);
  }
  EXPECT_EQ(dos_create("A:\\RO\\NEW.QN1"), k_no_handle);
  EXPECT_EQ(dos_error(), k_dos_access_denied);
  // Asking whether a file exists must not depend on being allowed to write it.
  EXPECT_TRUE(dos_file_exists("A:\\RO\\MAIL.QN1"));
}

TEST_F(DosFileTest, HandlesReadWriteSeekWithoutLeaks) {
  const DosHandle first = dos_create("A:\\F.DAT");
  ASSERT_NE(first, k_no_handle);
  EXPECT_EQ(dos_write(first, "0123456789", 10), 10);
  // Seeking past the end succeeds and does not itself fail or stop at 10; the write that follows
  // makes the size 20 + 2 = 22.
  ASSERT_TRUE(dos_seek(first, 20));
  EXPECT_EQ(dos_write(first, "AB", 2), 2);  // the gap reads as zeros
  EXPECT_EQ(dos_file_size(first), 22);
  char buf[8] = {};
  ASSERT_TRUE(dos_seek(first, 8));
  EXPECT_EQ(dos_read(first, buf, 4), 4);
  // The explicit length is needed, since a string built from a plain literal would end at the
  // first zero byte.
  EXPECT_EQ(std::string(buf, 4), std::string("89\0\0", 4));
  // Offset 21 is the last byte, so 1 of the 8 bytes asked for arrives.
  ASSERT_TRUE(dos_seek(first, 21));
  EXPECT_EQ(dos_read(first, buf, 8), 1);  // short at the end
  ASSERT_TRUE(dos_seek(first, 100));
  EXPECT_EQ(dos_read(first, buf, 8), 0);
  dos_close(first);

  // Alternates both modes, so a handle lost by either one would use up handles or change the
  // number compared below.
  for (int i = 0; i < 500; ++i) {
    const DosHandle h = dos_open("a:\\f.dat", i % 2 ? DosMode::read : DosMode::read_write);
    ASSERT_NE(h, k_no_handle) << i;
    dos_close(h);
  }
  const DosHandle again = dos_open("A:\\F.DAT", DosMode::read);
  EXPECT_EQ(again, first);  // the same handle comes back: none leaked
  dos_close(again);
}

TEST_F(DosFileTest, PositionedTransfersLeaveTheHandlesPosition) {
  const DosHandle h = dos_create("A:\\P.DAT");
  ASSERT_NE(h, k_no_handle);
  EXPECT_EQ(dos_write(h, "0123456789", 10), 10);
  EXPECT_EQ(dos_write_at(h, "AB", 2, 3), 2);
  EXPECT_EQ(dos_write_at(h, "YZ", 2, 12), 2);  // past the end: the gap reads as zeros
  char buf[16] = {};
  EXPECT_EQ(dos_read_at(h, buf, 6, 1), 6);
  // Bytes 1 to 6 of 012AB56789: the write at offset 3 replaced "34".
  EXPECT_EQ(std::string(buf, 6), "12AB56");
  // The file is now 12 + 2 = 14 bytes long, so offset 11 leaves three.
  EXPECT_EQ(dos_read_at(h, buf, 8, 11), 3);  // short at the end
  EXPECT_EQ(std::string(buf, 3), std::string("\0YZ", 3));
  EXPECT_EQ(dos_read_at(h, buf, 8, 100), 0);
  // Lands at offset 10, inside the gap, which leaves only byte 11 as zero.
  EXPECT_EQ(dos_write(h, "!", 1), 1);  // the handle's own position is still 10
  EXPECT_EQ(dos_read_at(h, buf, 14, 0), 14);
  EXPECT_EQ(std::string(buf, 14), std::string("012AB56789!\0YZ", 14));
  dos_close(h);
}

TEST(DosWildcardTest, EightDotThreeMatching) {
  // Base and extension are compared separately. A pattern without a dot asks for an empty
  // extension, so "*" takes MAIL but not MAIL.LST. A "?" also matches a place past the end of the
  // name, so MA?.LST takes MA.LST.
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.LST", "MAIL.LST", true},  {"*.lst", "Mail.Lst", true},  {"*.LST", "MAIL.LS", false},
      {"*.QN1", "MAIL.QN2", false}, {"*", "MAIL", true},          {"*", "MAIL.LST", false},
      {"*.", "MAIL", true},         {"*.*", "MAIL", true},        {"*.*", "MAIL.LST", true},
      {"M?IL.*", "MAIL.QN1", true}, {"MA?.LST", "MA.LST", true},  {"MA?.LST", "MAIL.LST", false},
      {"M*.L*", "MEMBERS.LST", true},
      {"A*B.X", "AZZ.X", true},     // after a "*" the rest of the base is not looked at
      {"MAILLIST9.LST", "MAILLIST.LST", true},  // a pattern longer than 8 is cut, as DOS does
      {"*.LST", "MAIL", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;

  // Up to eight characters, then optionally one dot and one to three more, in either case. Spaces,
  // "+" and bytes outside ASCII are refused.
  const struct {
    const char* name;
    bool ok;
  } names[] = {
      {"MAIL.LST", true},  {"MAIL", true},       {"mail.lst", true},     {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI.LST", false}, {"A.LSTX", false}, {"A.B.C", false},     {"MY FILE.LST", false},
      {".hidden", false},  {"FOO.", false},      {"A+B.LST", false},     {"caf\xc3\xa9.lst", false},
  };
  for (const auto& n : names) EXPECT_EQ(dos_is_83_name(n.name), n.ok) << n.name;
}

TEST_F(DosFileTest, FindGivesSortedUpperCaseRegularFiles) {
  // Two of these match *.lst on the host but are no 8.3 names: longnames has nine characters, and
  // two.dots.lst has a second dot.
  for (const char* f : {"zeta.lst", "Alpha.LST", "beta.lst", "longnames.lst", "notes.txt", "two.dots.lst"}) {
    touch(std::string("a/Dir/") + f);
  }
  fs::create_directories(root_ / "a/Dir/sub.lst");
  // A link counts as what it points to: this one leads to a regular file and is listed, the next
  // leads nowhere and is left out.
  fs::create_symlink("zeta.lst", root_ / "a/Dir/link.lst");
  fs::create_symlink("nowhere", root_ / "a/Dir/broken.lst");

  std::vector<std::string> names;
  ASSERT_TRUE(dos_find_files("a:\\dir\\*.LST", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA.LST", "BETA.LST", "LINK.LST", "ZETA.LST"}));

  // A drive alone means its root.
  touch("a/ROOT.LST");
  // The vector still holds the four names from above; a search replaces them rather than adding to
  // them.
  ASSERT_TRUE(dos_find_files("A:*.LST", &names));
  EXPECT_EQ(names, std::vector<std::string>{"ROOT.LST"});
  EXPECT_FALSE(dos_find_files("A:\\DIR\\*.QN1", &names));
  EXPECT_TRUE(names.empty());
  // A directory without a match and a missing directory both return false; only the error code
  // tells them apart.
  EXPECT_EQ(dos_error(), k_dos_no_more_files);
  EXPECT_FALSE(dos_find_files("A:\\NODIR\\*.LST", &names));
  EXPECT_EQ(dos_error(), k_dos_path_not_found);
}

}  // namespace
