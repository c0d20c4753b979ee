// qnb: the address database and mailing-label program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "shell/startup.h"

namespace {
constexpr const char* k_usage =
    "usage: qnb [/P] [/M] [/C] [/S] [/X] [/D] [/0] [@macro] [database]\n"
    "  /P  do not check the printer      /M  monochrome screen\n"
    "  /C  allow colour settings         /S  write the screen through the BIOS path\n"
    "  /X  extra duplicate test          /D  no disk space check at installation\n"
    "  /0  keep lists that end up empty  @name  play back the macro name.CMD\n"
    "Switches may start with - as well as /.\n";
}

int main(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(k_usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("qnb (Tovel Quenby Plus) " QNB_VERSION "\n", stdout);
      return 0;
    }
    words.emplace_back(argv[i]);
  }
  int code = 0;
  if (!console_start(&code)) return code;
  host_exit(run_qnb(words));
}
