// The terminal console: ncursesw draws video memory, and the keys are read as
// raw bytes and decoded here, so that no terminfo entry's idea of a key can
// lose one (xterm-256color's, for one, has no ESC [1~ Home).
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <langinfo.h>
#include <string>
#include <vector>

#include <ncursesw/curses.h>

#include "platform/consoles.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_keys.h"
#include "platform/video.h"

std::vector<std::string> too_small_notice(int cols, int rows) {
  const std::string text = "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
                           ". Please make it at least 80 x 25 to continue, or press Q to quit.";
  std::vector<std::string> lines;
  const size_t width = cols > 0 ? static_cast<size_t>(cols) : 1;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word wider than the window is cut into window-wide pieces.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_escape_ms = 25;
// As for a terminal that cannot be used at all.
constexpr int k_too_small_exit = 2;
constexpr auto k_frame_interval = std::chrono::milliseconds(33);
// Long work asks for a key between every block it reads; the terminal (a
// poll, and a read of the signal pipe) is looked at no more often than this.
constexpr auto k_look_interval = std::chrono::milliseconds(1);

// PC colour order to ANSI: blue and red, cyan and brown trade places.
constexpr short k_pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class Palette { mono, colour8, colour16 };

// A terminfo string without its padding ("$<5>"), which only tputs
// understands; empty when the terminal lacks the capability.
std::string terminfo_bytes(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

class TerminalConsole;
TerminalConsole* active_terminal = nullptr;
void leave_at_exit();

class TerminalConsole final : public Console {
public:
  TerminalConsole() : source_([this](int timeout_ms) { return read_byte(timeout_ms); }) {}

  bool start(std::string* error) {
    // ncursesw draws UTF-8 only in a UTF-8 character type; the rest of the
    // locale (numbers, collation) stays "C" for the program's own text.
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == 0) {
      *error = "the terminal type is not set (TERM)";
      return false;
    }
    if (tcgetattr(STDIN_FILENO, &modes_.shell) != 0) {
      *error = "cannot read the terminal's settings";
      return false;
    }
    // Asked first: newterm would fail on it too, but keep memory it took.
    std::vector<KeySequence> probe;
    if (!terminfo_key_sequences(term, &probe)) {
      *error = std::string("unknown terminal type ") + term +
               "; try TERM=xterm-256color, or install the ncurses-term package for its description";
      return false;
    }
    use_tioctl(TRUE);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      *error = std::string("cannot start the terminal of type ") + term;
      return false;
    }
    set_term(screen_);
    if (terminfo_bytes("cup").empty()) {
      endwin();
      *error = std::string("terminal type ") + term + " cannot place the cursor";
      return false;
    }
    started_ = true;
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    set_escdelay(k_escape_ms);
    curs_set(1);
    set_raw_modes();
    choose_palette();
    build_glyphs();
    terminfo_key_sequences(nullptr, &decoder_.terminfo_keys);
    decoder_.escape_ms = k_escape_ms;

    modes_.leave = leave_bytes();
    modes_.reenter = terminfo_bytes("smcup") + terminfo_bytes("cnorm");
    wake_fd_ = terminal_signals_install(modes_);
    active_terminal = this;
    std::atexit(leave_at_exit);
    note_size();
    return true;
  }

  KeyCode read_raw_key() override {
    for (;;) {
      if (!keys_.empty()) {
        const KeyCode k = keys_.front();
        keys_.pop_front();
        return k;
      }
      take_screen_events();
      render();
      if (has_bytes()) {
        const KeyCode k = decode_key(decoder_, source_);
        // Keys typed while the screen cannot be seen are dropped, not acted on.
        if (too_small_) quit_if_asked(k);
        if (k != k_no_key && !too_small_) return k;
        continue;
      }
      wait_for_input();
    }
  }

  bool key_waiting() override {
    if (!keys_.empty()) return true;
    const auto now = Clock::now();
    if (now - last_look_ >= k_look_interval) {
      last_look_ = now;
      take_screen_events();
      if (now - last_render_ >= k_frame_interval) render();
      fill(0);
    }
    while (keys_.empty() && has_bytes()) {
      const KeyCode k = decode_key(decoder_, source_);
      if (too_small_) quit_if_asked(k);
      if (k != k_no_key && !too_small_) keys_.push_back(k);
    }
    return !keys_.empty();
  }

  void beep() override { ::beep(); }
  int display_kind() override { return palette_ == Palette::mono ? 0 : 2; }

  void present() override {
    take_screen_events();
    render();
  }

  void shutdown(int) override { leave(); }

  // Ends curses and gives the terminal back as it was found. Safe to call twice.
  void leave() {
    if (!started_) return;
    started_ = false;
    endwin();
    tcsetattr(STDIN_FILENO, TCSANOW, &modes_.shell);
    terminal_signals_remove();
    if (active_terminal == this) active_terminal = nullptr;
  }

private:
  // Raw as a DOS program saw the keyboard: Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q
  // are keys, and Ctrl-V is not swallowed as "literal next".
  void set_raw_modes() {
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    def_prog_mode();
    modes_.program = t;
  }

  void choose_palette() {
    const char* no_color = std::getenv("NO_COLOR");
    palette_ = Palette::mono;
    if ((no_color && *no_color) || !has_colors() || start_color() != OK) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 256) {
      palette_ = Palette::colour16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      palette_ = Palette::colour8;
    } else {
      return;
    }
    // Pair fg + bg * n holds that combination; pair 0, which init_pair cannot
    // change, is black on black.
    const int n = palette_ == Palette::colour16 ? 16 : 8;
    assume_default_colors(0, 0);
    for (int bg = 0; bg < n; ++bg) {
      for (int fg = 0; fg < n; ++fg) {
        if (fg == 0 && bg == 0) continue;
        init_pair(static_cast<short>(fg + bg * n), ansi(fg), ansi(bg));
      }
    }
  }

  static short ansi(int pc) { return static_cast<short>(k_pc_to_ansi[pc & 7] + (pc & 8)); }

  void build_glyphs() {
    for (int c = 0; c < 256; ++c) {
      const uint8_t b = static_cast<uint8_t>(c);
      wchar_t w = static_cast<wchar_t>(static_cast<unsigned char>(ascii_fallback(b)));
      if (utf8_) {
        const auto u = static_cast<wchar_t>(cp437_to_unicode(b));
        // A glyph the terminal would draw two cells wide would shift the row.
        if (wcwidth(u) == 1) w = u;
      }
      glyphs_[c] = w;
    }
  }

  // Writing the leave bytes in a signal handler leaves the shell's cursor on
  // the last line, as endwin does.
  std::string leave_bytes() const {
    std::string bytes = terminfo_bytes("sgr0") + terminfo_bytes("op") + terminfo_bytes("cnorm");
    const char* cup = tigetstr("cup");
    if (cup && cup != reinterpret_cast<char*>(-1)) {
      const char* moved = tiparm(cup, LINES - 1, 0);
      if (moved) bytes += moved;
    }
    bytes += "\r\n";
    return bytes + terminfo_bytes("rmcup");
  }

  // Q, ESC and Ctrl-C end the program from the notice: a user who cannot
  // make the window larger is not left with a program that takes no key.
  // Every change is on disk already, as when the program is killed.
  void quit_if_asked(KeyCode k) {
    if (k != 'q' && k != 'Q' && k != 27 && k != 3) return;
    const int cols = COLS;
    const int rows = LINES;
    leave();
    std::fprintf(stderr, "qnb: ended in a terminal of %d x %d; it needs at least 80 x 25\n", cols, rows);
    host_exit(k_too_small_exit);
  }

  void note_size() {
    too_small_ = LINES < k_screen_rows || COLS < k_screen_cols;
    shown_valid_ = false;
    notice_shown_ = false;
  }

  void take_screen_events() {
    if (!terminal_signals_take_screen_event()) return;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      // resize_term, not resizeterm: the whole screen is drawn afresh anyway.
      resize_term(ws.ws_row, ws.ws_col);
    }
    clearok(curscr, TRUE);
    note_size();
    terminal_signals_set_leave(leave_bytes());
  }

  void render() {
    last_render_ = Clock::now();
    if (too_small_) {
      if (notice_shown_) return;
      erase();
      attrset(A_NORMAL);
      const std::vector<std::string> lines = too_small_notice(COLS, LINES);
      for (size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i)
        mvaddnstr(static_cast<int>(i), 0, lines[i].c_str(), COLS);
      refresh();
      notice_shown_ = true;
      return;
    }
    const int row = video_cursor_row();
    const int col = video_cursor_col();
    const bool same = shown_valid_ && row == shown_row_ && col == shown_col_ &&
                      std::memcmp(shown_, video_memory, sizeof shown_) == 0;
    if (same) return;
    if (!shown_valid_) erase();
    for (int r = 1; r <= k_screen_rows; ++r) {
      for (int c = 1; c <= k_screen_cols; ++c) {
        const int at = video_offset(r, c);
        if (shown_valid_ && shown_[at] == video_memory[at] && shown_[at + 1] == video_memory[at + 1])
          continue;
        draw_cell(r, c, video_memory[at], video_memory[at + 1]);
      }
    }
    std::memcpy(shown_, video_memory, sizeof shown_);
    shown_valid_ = true;
    shown_row_ = row;
    shown_col_ = col;
    move(row - 1, col - 1);
    refresh();
  }

  void draw_cell(int row, int col, uint8_t ch, uint8_t attr) {
    const int fg = attr & 0x0F;
    const int bg = attr >> 4;  // bit 7 is a bright background, not blinking
    attr_t effects = A_NORMAL;
    short pair = 0;
    switch (palette_) {
      case Palette::mono:
        if (bg & 7) effects |= A_REVERSE;
        if (fg & 8) effects |= A_BOLD;
        break;
      case Palette::colour8:
        if (fg & 8) effects |= A_BOLD;
        pair = static_cast<short>((fg & 7) + (bg & 7) * 8);
        break;
      case Palette::colour16:
        pair = static_cast<short>(fg + bg * 16);
        break;
    }
    const wchar_t text[2] = {glyphs_[ch], 0};
    cchar_t cell;
    setcchar(&cell, text, effects, pair, nullptr);
    // The last cell of an 80 x 25 terminal reports ERR but is drawn.
    mvadd_wch(row - 1, col - 1, &cell);
  }

  bool has_bytes() const { return source_.has_put_back() || !bytes_.empty(); }

  int read_byte(int timeout_ms) {
    if (bytes_.empty()) fill(timeout_ms);
    if (bytes_.empty()) return -1;
    const uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
  }

  // Reads what the terminal has sent, waiting up to timeout_ms for the first
  // byte (negative: without limit).
  void fill(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      int wait = timeout_ms;
      if (timeout_ms > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const int n = poll(&p, 1, wait);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      read_available();
      return;
    }
  }

  void read_available() {
    uint8_t buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      bytes_.insert(bytes_.end(), buf, buf + n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      hang_up();
    }
  }

  // The terminal has gone: end as on SIGHUP, whose handler restores what it can.
  [[noreturn]] static void hang_up() {
    std::raise(SIGHUP);
    std::_Exit(129);
  }

  // Blocks until the terminal sends something or the screen needs drawing.
  void wait_for_input() {
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int count = wake_fd_ >= 0 ? 2 : 1;
    const int n = poll(p, static_cast<nfds_t>(count), -1);
    if (n <= 0) return;  // EINTR: the caller looks again
    if (p[0].revents & POLLNVAL) hang_up();
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) read_available();
  }

  KeyDecoder decoder_;
  KeyByteSource source_;
  std::deque<uint8_t> bytes_;
  std::deque<KeyCode> keys_;
  TerminalModes modes_{};
  SCREEN* screen_ = nullptr;
  bool started_ = false;
  bool utf8_ = false;
  Palette palette_ = Palette::mono;
  wchar_t glyphs_[256] = {};
  int wake_fd_ = -1;
  bool too_small_ = false;
  bool notice_shown_ = false;
  uint8_t shown_[k_screen_bytes] = {};
  bool shown_valid_ = false;
  int shown_row_ = 0;
  int shown_col_ = 0;
  Clock::time_point last_render_{};
  Clock::time_point last_look_{};
};

void leave_at_exit() {
  if (active_terminal) active_terminal->leave();
}

}  // namespace

std::unique_ptr<Console> make_terminal_console(std::string* error) {
  if (!isatty(STDIN_FILENO)) {
    *error = "standard input is not a terminal";
    return nullptr;
  }
  auto console = std::make_unique<TerminalConsole>();
  if (!console->start(error)) return nullptr;
  return console;
}
