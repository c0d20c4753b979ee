// qnb: the address database and mailing-label program.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/console.h"
#include "shell/command_line.h"
#include "shell/qnb_program.h"

int main(int argc, char** argv) {
  // A printer command or a reader of standard output that goes away shows as
  // a failed write, not as the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> words(argv + 1, argv + argc);
  // A subcommand runs its job without a terminal.
  const int job = run_subcommand(words, stdout, stderr);
  if (job >= 0) {
    std::fflush(stdout);
    return job;
  }
  const int answered = answer_command_line(words, stdout, stderr);
  if (answered >= 0) return answered;
  int code = 0;
  if (!console_start(&code)) return code;
  host_exit(run_qnb(words));
}
