#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int k_fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                   SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// What a handler may touch: fixed buffers filled before the handlers exist.
// The leave bytes have two buffers so they can be replaced while a signal may
// come: the new one is filled, then `leave_current` switches over.
constexpr size_t k_bytes_max = 512;
struct Bytes {
  char data[k_bytes_max];
  size_t size;
};
Bytes leave_bytes[2];
volatile sig_atomic_t leave_current = 0;
Bytes reenter_bytes;
termios shell_modes;
termios program_modes;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t installed = 0;

void copy_bytes(Bytes* to, const std::string& from) {
  to->size = from.size() < k_bytes_max ? from.size() : k_bytes_max;
  std::memcpy(to->data, from.data(), to->size);
}

void write_all(const Bytes& b) {
  size_t done = 0;
  while (done < b.size) {
    const ssize_t n = write(STDOUT_FILENO, b.data + done, b.size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void restore_modes() {
  write_all(leave_bytes[leave_current]);
  tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

// The pipe itself is the event: a byte written after the reader emptied it
// wakes the next poll, so none is lost between looking and waiting.
void wake() {
  const char b = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &b, 1);
}

void on_fatal(int sig) {
  restore_modes();
  // SA_RESETHAND has put the default action back; it runs once this returns.
  raise(sig);
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_modes();
  set_handler(SIGTSTP, SIG_DFL, 0);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  // Continued.
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
  write_all(reenter_bytes);
  wake();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  wake();
  errno = saved_errno;
}

}  // namespace

int terminal_signals_install(const TerminalModes& modes) {
  if (!installed) {
    if (pipe(wake_pipe) != 0) return -1;
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  shell_modes = modes.shell;
  program_modes = modes.program;
  copy_bytes(&leave_bytes[0], modes.leave);
  leave_current = 0;
  copy_bytes(&reenter_bytes, modes.reenter);
  for (int sig : k_fatal_signals) set_handler(sig, on_fatal, SA_RESETHAND);
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  set_handler(SIGWINCH, on_resize, SA_RESTART);
  // Continued after a stop we did not see (SIGSTOP): the screen may be damaged.
  set_handler(SIGCONT, on_resize, SA_RESTART);
  installed = 1;
  return wake_pipe[0];
}

void terminal_signals_set_leave(const std::string& leave) {
  const int next = leave_current == 0 ? 1 : 0;
  copy_bytes(&leave_bytes[next], leave);
  leave_current = next;
}

bool terminal_signals_take_screen_event() {
  char drain[64];
  bool event = false;
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], drain, sizeof drain) > 0) event = true;
  return event;
}

void terminal_signals_restore() { restore_modes(); }

void terminal_signals_remove() {
  if (!installed) return;
  for (int sig : k_fatal_signals) set_handler(sig, SIG_DFL, 0);
  set_handler(SIGTSTP, SIG_DFL, 0);
  set_handler(SIGWINCH, SIG_DFL, 0);
  set_handler(SIGCONT, SIG_DFL, 0);
  installed = 0;
}
