// qnbman: prints qnb.hlp of the current directory as a manual on standard
// output. Arguments are ignored; the exit code is 0, or 255 after an error.
#include <cstdio>
#include <vector>

#include "help/format/help_file.h"
#include "manual/manual.h"

namespace {

int fail(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  return 255;
}

}  // namespace

int main() {
  std::vector<uint8_t> bytes;
  switch (read_help_bytes(help_file_name().c_str(), &bytes)) {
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
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  write_manual(file, stdout);
  // A manual that did not reach its destination (a full disk) is no
  // complete manual.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 255;
  return 0;
}
