// The main of every test program: each test starts from the program's state
// at start-up, whatever ran before it.
#include <gtest/gtest.h>

#include "shell/qnb_program.h"

namespace {

class ResetState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { reset_all_state(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
  return RUN_ALL_TESTS();
}
