#include <gtest/gtest.h>

#include "shell/shell_state.h"
#include "shell/qnb_program.h"
#include "shell/startup.h"

namespace {

TEST(StartupTest, SwitchesAreReadInOrder) {
  struct Case {
    std::vector<std::string> words;
    bool direct_video;
    int display_kind;
  } cases[] = {
      {{"/S", "/M"}, true, 0},   // /M turns direct video back on
      {{"/M", "/S"}, false, 0},
      {{"-s"}, false, 2},
      {{"/mono"}, true, 0},      // only the second character counts
      {{"/M", "/C"}, true, 2},   // /C allows colour, the screen stays as it was
      {{"/Q"}, true, 2},         // unknown letters change nothing
  };
  for (const Case& c : cases) {
    start_options = StartOptions{};
    for (const std::string& w : c.words) apply_command_word(w);
    EXPECT_EQ(start_options.direct_video, c.direct_video) << c.words[0];
    EXPECT_EQ(start_options.display_kind, c.display_kind) << c.words[0];
  }
}

TEST(StartupTest, OptionSwitches) {
  start_options = StartOptions{};
  for (const char* w : {"/p", "/x", "-D", "/0"}) apply_command_word(w);
  EXPECT_FALSE(start_options.check_printer);
  EXPECT_TRUE(start_options.extra_duplicate_test);
  EXPECT_FALSE(start_options.check_disk_space);
  EXPECT_FALSE(start_options.drop_empty_lists);
}

TEST(StartupTest, WhatCountsAsASwitch) {
  struct Case {
    const char* word;
    bool is_switch;
  } cases[] = {{"/S", true}, {"-m", true}, {"/data/mail", false}, {"/mono", true},
               {"MAIL", false}, {"@demo", false}, {"-", false}, {"/", true}};
  for (const Case& c : cases) EXPECT_EQ(is_switch(c.word), c.is_switch) << c.word;
}

}  // namespace
