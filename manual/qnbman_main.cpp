// qnbman: prints qnb.hlp as a manual on standard output. The exit code is 0,
// or 255 after an error. --help and --version answer; other arguments are
// ignored.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "help/format/help_file.h"
#include "manual/manual.h"
#include "platform/std_streams.h"
#include "platform/version.h"

namespace {

int fail(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  // Sent into a file, the message would be hidden inside the "manual".
  if (!stdout_is_terminal()) std::fprintf(stderr, "qnbman: %s\n", message);
  return 255;
}

// The answer to --help or --version, if one of them was given.
bool answer_option(int argc, char** argv, int* code) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs("usage: qnbman > FILE\n"
                 "Writes the help file qnb.hlp (of the current directory, else the installed one)\n"
                 "as a manual with a table of contents to standard output.\n"
                 "  --help     this text\n"
                 "  --version  the version\n",
                 stdout);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(stdout, "qnbman %s (Tovel Quenby Plus Help Manual, %s)\n", k_build_version,
                   k_program_version_text);
    } else {
      continue;
    }
    *code = std::fflush(stdout) == 0 ? 0 : 255;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (qnbman | head) makes the write fail, and the
  // failed write ends with 255 like any other; the signal would end the
  // program with no exit code of ours.
  std::signal(SIGPIPE, SIG_IGN);
  int code = 0;
  if (answer_option(argc, argv, &code)) return code;
  std::vector<uint8_t> bytes;
  switch (load_help_file(&bytes)) {
    case HelpRead::cannot_open:
      return fail("ERROR: cannot open help file");
    case HelpRead::out_of_memory:
      return fail("ERROR: Out of memory");
    case HelpRead::ok:
      break;
  }
  HelpFile file;
  if (!parse_help_file(bytes.data(), bytes.size(), &file)) {
    return fail("ERROR: help file is incompatible with this version of QNB");
  }
  // A manual with topics or lines missing is no manual.
  if (!help_file_complete(file)) return fail("ERROR: help file is damaged");
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  write_manual(file, stdout);
  // A manual that did not reach its destination (a full disk) is no
  // complete manual.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("qnbman: the manual could not be written in full\n", stderr);
    return 255;
  }
  return 0;
}
