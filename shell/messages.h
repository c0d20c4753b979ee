// Message boxes in the middle of the screen, questions, the number entry,
// the progress bar and the ESC check of long operations.
#pragma once

#include <string>

#include "platform/console.h"

void show_error(const std::string& text);
void show_info(const std::string& text);
// The same with a second line (a file or directory, a hint) between the text
// and "Press ... to continue"; the box is a row taller for each line of the
// detail ("\n" parts them). An empty detail gives the box above.
void show_error(const std::string& text, const std::string& detail);
void show_info(const std::string& text, const std::string& detail);
// A box line of the text before and a name, the name shortened at its front
// ("..." and its end) so that the line fits the box.
std::string box_line_for(const std::string& name, const std::string& before = "");
// A non-empty text opens the status box; an empty one removes it.
void show_status(const std::string& text);
KeyCode ask_yes_no(const std::string& line1, const std::string& line2, const char* letters);
KeyCode read_choice(const char* letters);
// read_choice with extra accepted keys (8-bit form) beside the letters.
KeyCode read_choice_keys(const std::string& keys);
void wait_any_key();
void signal_error();
bool check_interrupt(const char* verb);
[[noreturn]] void fatal_error(const std::string& text);
void report_disk_full();

// No status box open, no batch sink.
void reset_message_state();

// A job run from the command line, without a terminal: boxes and questions
// go to a sink instead of the screen. Every question takes its default
// answer (as RETURN would) until an error has been reported, then ESC, so a
// loop that asks again after a failure gives up; no key is ever read.
struct BatchSink {
  void (*error)(const std::string& text) = nullptr;
  void (*notice)(const std::string& text) = nullptr;
  // The counts a long operation shows on its screen.
  void (*progress)(unsigned long done, unsigned long total) = nullptr;
};
void start_batch(const BatchSink& sink);
void end_batch();
bool batch_mode();
// Errors reported since start_batch.
unsigned batch_errors();
// Long operations call this beside their on-screen counters.
void report_progress(unsigned long done, unsigned long total);

int enter_number(int row, int col, unsigned min, unsigned max);
void show_progress(int row, int col, unsigned long done, unsigned long total);

// printf-style filling of the system's fixed message texts. The format is
// always one of the program's own constants, never user or file text.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
