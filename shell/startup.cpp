#include "shell/startup.h"

#include <cstring>

#include "platform/version.h"
#include "shell/menu.h"
#include "shell/screen.h"

namespace {

// The banner: '#' cells of the letters are upper half blocks, '+' cells of
// the plus sign full blocks.
constexpr const char* k_banner[9] = {
    " ############     ##          ##   ############                  ",
    "##          ##    ####        ##   ##          ##        ++      ",
    "##          ##    ## ##       ##   ##          ##        ++      ",
    "##          ##    ##   ##     ##   ##          ##        ++      ",
    "##          ##    ##     ##   ##   ############      ++++++++++  ",
    "##     ##   ##    ##       ## ##   ##          ##        ++      ",
    "##       ## ##    ##         ###   ##          ##        ++      ",
    " ############     ##          ##   ##          ##        ++      ",
    "              ##  ##          ##   ############                  ",
};

void draw_banner() {
  for (int r = 0; r < 9; ++r) {
    std::string row = k_banner[r];
    for (char& c : row) {
      if (c == '#') c = static_cast<char>(223);
      if (c == '+') c = static_cast<char>(219);
    }
    put_text(7 + r, 4, row);
  }
}

void center_in_box(int row, const char* text) {
  const int len = static_cast<int>(std::strlen(text));
  put_text(row, 15 + (51 - len) / 2, text);
}

}  // namespace

bool is_switch(const std::string& word) {
  if (word.size() < 1) return false;
  if (word[0] == '-') return word.size() > 1;
  if (word[0] != '/') return false;
  return word.find('/', 1) == std::string::npos;
}

void show_title_screen(bool closing) {
  clear_screen();
  draw_box(1, 1, 5, 80);
  if (closing) {
    put_text(2, 6, "T h i s  p r o g r a m  h a s  b e e n  b r o u g h t  t o  y o u  b y");
    put_text(4, 23, "T o v e l  I n t e r n a t i o n a l");
  } else {
    put_text(2, 23, "T o v e l  I n t e r n a t i o n a l");
    put_text(4, 32, "p r e s e n t s");
  }
  draw_banner();
  const char* name = " T O V E L   Q U E N B Y   P L U S ";
  put_text(16, 21, name);
  recolour(16, 21, 15, static_cast<int>(std::strlen(name)));
  center_text(17, k_program_version_text);
  draw_box(19, 15, 23, 65);
  center_in_box(20, "Addresses, mailing lists and labels");
  center_in_box(22, "Press F10 on any screen for help");
}

