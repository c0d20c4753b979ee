// Two sessions on one database: the one that opens it first holds its lock,
// and a second one may only read it. The other session here is this test
// process, holding the lock the way a running qnb does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

// Another session's lock on a database's address file.
struct OtherSession {
  int fd = -1;
  explicit OtherSession(const fs::path& address_file) {
    fd = ::open(address_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~OtherSession() {
    if (fd >= 0) ::close(fd);
  }
  OtherSession(const OtherSession&) = delete;
  OtherSession& operator=(const OtherSession&) = delete;
};

bool lock_free(const fs::path& address_file) {
  const OtherSession probe(address_file);
  return probe.fd >= 0;
}

QnbOptions named(const std::string& db) {
  QnbOptions o;
  o.args = {db};
  o.env = {{"QNB_FREE_BYTES", "5000000"}};
  return o;
}

constexpr const char* k_leave = " <ESC> \"N\" \"Y\" <SPACE>";

TEST(SessionLockE2E, ASecondSessionMayOnlyReadADatabaseInUse) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  write_empty_database(dir.path, "OTHER");
  const std::string before = read_text_file(dir / "MAIL.QN1");
  {
    const OtherSession other(dir / "MAIL.QN1");
    ASSERT_GE(other.fd, 0);
    const QnbRun run = run_qnb_in(dir.path,
                                  "<SNAP> \"Y\" <SNAP>"                   // 1 the question, 2 main menu
                                  " \"A\" \"A\" <SNAP> <ESC> <ESC>"       // 3 Add refused
                                  " \"L\" \"C\" <SNAP> <ESC> <ESC>"       // 4 Create List refused
                                  " \"L\" \"S\" <SNAP> <ESC> <ESC>"       // 5 Sort List refused
                                  " \"T\" \"I\" <SNAP> <ESC> <ESC>" +     // 6 Import refused
                                      std::string(k_leave),
                                  named("MAIL"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(box_text(run.snap(1)), "QNB Database MAIL is in use by another session");
    EXPECT_NE(row(run.snap(1), 12).find("Do you want to open it read only (Y/n)?"), std::string::npos);
    EXPECT_NE(row(run.snap(2), 22).find("Database: MAIL"), std::string::npos);
    for (int n : {3, 4, 5, 6}) EXPECT_EQ(box_text(run.snap(static_cast<size_t>(n))), "Database has read only access") << n;

    // No: nothing is opened, and the name is asked for again.
    const QnbRun refused = run_qnb_in(dir.path, "\"N\" <SNAP>", named("MAIL"));
    EXPECT_NE(row(refused.snap(1), 24).find("Enter name of QNB Database"), std::string::npos);

    // Installing over it would delete the other session's files.
    const QnbRun install = run_qnb_in(dir.path,
                                      "\"S\" \"I\" \"MAIL \" <TAB> \"10\" <END> <SNAP> <ESC>"
                                      " <ESC> <ESC>" + std::string(k_leave),
                                      named("OTHER"));
    EXPECT_EQ(box_text(install.snap(1)), "QNB Database MAIL is in use by another session");
  }
  EXPECT_EQ(read_text_file(dir / "MAIL.QN1"), before);
  EXPECT_TRUE(fs::exists(dir / "MAIL.QN2"));
  EXPECT_TRUE(lock_free(dir / "MAIL.QN1"));
}

TEST(SessionLockE2E, ASessionHoldsTheLockUntilItClosesTheDatabaseOrEnds) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  write_empty_database(dir.path, "OTHER");
  // Open Database closes MAIL (and lets its lock go) before opening OTHER;
  // leaving the program lets that one go.
  const QnbRun run = run_qnb_in(dir.path, "\"S\" \"O\" <HOME> \"OTHER\" <C-Y> <RET> <ESC> <SNAP>" + std::string(k_leave),
                                named("MAIL"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 22).find("Database: OTHER"), std::string::npos);
  EXPECT_TRUE(lock_free(dir / "MAIL.QN1"));
  EXPECT_TRUE(lock_free(dir / "OTHER.QN1"));

  // Killed in the middle of an Add, it holds the lock no longer.
  QnbOptions killed = named("MAIL");
  killed.env.push_back({"QNB_TEST_KILL_AT_WRITE", "1"});
  const QnbRun run2 = run_qnb_in(dir.path, "\"A\" \"A\" <TAB> \"ANN\" <TAB> <TAB> \"SMITH\" <END>", killed);
  EXPECT_EQ(run2.exit_code, 128 + 9);
  EXPECT_TRUE(lock_free(dir / "MAIL.QN1"));
}

TEST(SessionLockE2E, AReadOnlySessionNeverRebuildsTheIndex) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  ASSERT_EQ(run_qnb_in(dir.path,
                       "\"A\" \"A\" <TAB> \"ANN\" <TAB> <TAB> \"SMITH\" <END> <ESC> <ESC> <ESC> \"N\" \"Y\" <SPACE>",
                       named("MAIL"))
                .exit_code,
            0);
  // The key file as another session's import may have it for a moment:
  // SMITH not yet linked.
  std::string empty_keys;
  for (int slot = 0; slot < 10; ++slot) empty_keys += std::string(1, '\0') + std::string(19, ' ') + std::string(2, '\0');
  ASSERT_NE(read_text_file(dir / "MAIL.QN2"), empty_keys);
  std::ofstream(dir / "MAIL.QN2", std::ios::binary | std::ios::trunc) << empty_keys;
  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  const OtherSession other(dir / "MAIL.QN1");
  ASSERT_GE(other.fd, 0);
  const QnbRun run = run_qnb_in(dir.path, "\"Y\" <SNAP> <SPACE>" + std::string(k_leave), named("MAIL"));
  EXPECT_EQ(box_text(run.snap(1)), "Lastname keys are damaged and cannot be rebuilt (read only)");
  EXPECT_EQ(read_text_file(dir / "MAIL.QN2"), empty_keys);
  EXPECT_EQ(read_text_file(dir / "MAIL.QN1"), qn1);
}

}  // namespace
