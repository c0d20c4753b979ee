#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/consoles.h"

struct PrinterPort {
  enum Kind { discard, command, device, file } kind = discard;
  int port = 0;
  std::string text;  // the command or the path
  int fd = -1;       // where bytes go
  pid_t pid = -1;    // the command's shell
  int output_fd = -1;  // the command's stdout and stderr, kept for the message
  bool refused = false;  // a write failed
  int write_errno = 0;
  bool ended = false;  // the command has been waited for
  int wait_status = 0;
  char buffer[4096];
  size_t buffered = 0;
};

namespace {

PrinterPort* open_ports[4] = {nullptr, nullptr, nullptr, nullptr};

struct Destination {
  PrinterPort::Kind kind = PrinterPort::discard;
  std::string text;
  bool raw = false;         // "raw:" in front: the bytes as the program made them
  bool default_lp = false;  // the unset port's "|lp"
  bool missing = false;     // unset and no lp: never ready
};

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool program_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return executable_file(name);
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    if (executable_file(dir + "/" + name)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Whether the program a shell command starts can be found: its first word
// after any variable assignments, a shell builtin or a program on PATH. A
// command the shell would read in a more complex way counts as found.
bool command_program_found(const std::string& command) {
  static const char* const builtins[] = {":", "true", "false", "exec", "echo", "printf", "cd", "eval",
                                         "command", "set", "test", "[", "read", "exit", "export", "ulimit",
                                         "umask", "trap", "wait", "times"};
  size_t i = 0;
  for (;;) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    size_t j = i;
    while (j < command.size() && command[j] != ' ' && command[j] != '\t') ++j;
    const std::string word = command.substr(i, j - i);
    if (word.empty()) return false;
    if (word.find_first_of("\"'\\$`(){};&|<>*?[") != std::string::npos && word != "[") return true;
    const size_t eq = word.find('=');
    if (eq != std::string::npos && eq > 0) {
      i = j;
      continue;
    }
    for (const char* b : builtins)
      if (word == b) return true;
    return program_on_path(word);
  }
}

Destination destination(int port) {
  Destination d;
  std::string text = port_destination(port);
  if (text.compare(0, 4, "raw:") == 0) {
    d.raw = true;
    text = text.substr(4);
  }
  if (text.empty()) {
    if (console_is_headless()) return d;  // discarded
    if (!program_on_path("lp")) {
      d.missing = true;
      return d;
    }
    d.kind = PrinterPort::command;
    d.text = "lp";
    d.default_lp = true;
    return d;
  }
  if (text[0] == '|') {
    d.kind = PrinterPort::command;
    d.text = text.substr(1);
    return d;
  }
  d.text = text.compare(0, 5, "file:") == 0 ? text.substr(5) : text;
  struct stat st {};
  d.kind = stat(d.text.c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? PrinterPort::device : PrinterPort::file;
  return d;
}

// The environment in the C locale: lpstat's words are read, and under a
// German or French locale it answers in that language. CUPS looks at
// LC_MESSAGES and LANG before LC_ALL when the C library has no such locale,
// so all of them are set.
std::vector<std::string> c_locale_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool language = false;
    for (const char* name : {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="})
      if (entry.rfind(name, 0) == 0) language = true;
    if (!language) env.push_back(entry);
  }
  for (const char* c : {"LC_ALL=C", "LC_MESSAGES=C", "LANG=C"}) env.push_back(c);
  return env;
}

// Runs a program (no shell) in the C locale and collects its standard output and error.
bool run_collect(const std::vector<std::string>& argv, std::string* output, int* exit_status) {
  std::vector<std::string> env = c_locale_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  char chunk[1024];
  for (;;) {
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got > 0) {
      if (output->size() < 65536) output->append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  *exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return true;
}

// lp prints to the destination LPDEST or PRINTER names, else to the print
// system's default; the port is ready only when that destination exists and
// accepts jobs. Without lpstat nothing can be checked.
bool default_lp_accepting() {
  if (!program_on_path("lpstat")) return true;
  std::string name;
  for (const char* var : {"LPDEST", "PRINTER"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  std::string out;
  int status = 0;
  if (name.empty()) {
    if (!run_collect({"lpstat", "-d"}, &out, &status) || status != 0) return false;
    const std::string marker = "destination: ";
    const size_t at = out.find(marker);
    if (at == std::string::npos) return false;
    name = trimmed(out.substr(at + marker.size(), out.find('\n', at) - at - marker.size()));
    if (name.empty()) return false;
    out.clear();
  }
  if (!run_collect({"lpstat", "-a", name}, &out, &status) || status != 0) return false;
  const std::string first = name + " accepting";
  return out.find(first) != std::string::npos;
}

// The BIOS bits from the Linux printer driver's status register: busy is
// already inverted there, acknowledge and error are active low. USB printer
// class devices report only paper out, selected and "no error".
int device_status(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return k_printer_io_error;
  int st = 0;
  const bool got = ioctl(fd, LPGETSTATUS, &st) == 0;
  close(fd);
  if (!got) return k_printer_ready;
  if (path.find("/usb/") != std::string::npos)
    return k_printer_not_busy | (st & 0x30) | ((st & 0x08) ? 0 : k_printer_io_error);
  return (st ^ 0x48) & 0xF8;
}

int file_status(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return k_printer_io_error;
  close(fd);
  return k_printer_ready;
}

// Reaps the command without waiting when it has ended.
void poll_command(PrinterPort* p) {
  if (p->kind != PrinterPort::command || p->ended || p->pid < 0) return;
  int status = 0;
  if (waitpid(p->pid, &status, WNOHANG) == p->pid) {
    p->ended = true;
    p->wait_status = status;
  }
}

bool command_failed(const PrinterPort* p) {
  if (p->refused) return true;
  if (!p->ended) return false;
  return !WIFEXITED(p->wait_status) || WEXITSTATUS(p->wait_status) != 0;
}

std::string first_output_line(const PrinterPort* p) {
  if (p->output_fd < 0) return "";
  char text[256];
  const ssize_t got = pread(p->output_fd, text, sizeof text - 1, 0);
  if (got <= 0) return "";
  std::string s(text, static_cast<size_t>(got));
  s = s.substr(0, s.find('\n'));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return trimmed(s);
}

// The program a command starts (its first word, without directory), or the path.
std::string shown_name(const PrinterPort* p) {
  if (p->kind != PrinterPort::command) return p->text;
  const std::string t = trimmed(p->text);
  std::string word = t.substr(0, t.find_first_of(" \t"));
  const size_t slash = word.rfind('/');
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

// "lp: <its first line>"; a line that names the program already stands alone.
std::string failure_message(const PrinterPort* p) {
  const std::string name = shown_name(p);
  std::string why = first_output_line(p);
  if (why.compare(0, name.size() + 1, name + ":") == 0) return why;
  if (why.empty()) {
    if (p->ended && WIFSIGNALED(p->wait_status)) {
      why = "ended by signal " + std::to_string(WTERMSIG(p->wait_status));
    } else if (p->ended && WIFEXITED(p->wait_status) && WEXITSTATUS(p->wait_status) != 0) {
      why = "ended with status " + std::to_string(WEXITSTATUS(p->wait_status));
    } else if (p->refused) {
      why = p->kind == PrinterPort::command ? "stopped reading the output" : std::strerror(p->write_errno);
    }
  }
  return name + ": " + why;
}

// A command that takes nothing for this long has stopped reading: the
// program must not hang on it.
constexpr int k_stall_ms = 60000;

bool write_all(PrinterPort* p, const char* bytes, size_t count) {
  int stalled_ms = 0;
  while (count > 0) {
    const ssize_t put = write(p->fd, bytes, count);
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stalled_ms < k_stall_ms) {
      pollfd w{p->fd, POLLOUT, 0};
      if (poll(&w, 1, 100) == 0) stalled_ms += 100;
      continue;
    }
    if (put < 0) {
      if (errno == EINTR) continue;
      p->refused = true;
      p->write_errno = errno;
      return false;
    }
    stalled_ms = 0;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

PrinterPort* start_command(PrinterPort* p) {
  // A command that goes away must not take the program with it.
  std::signal(SIGPIPE, SIG_IGN);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qnb_lpt_XXXXXX";
  std::vector<char> templ(pattern.begin(), pattern.end());
  templ.push_back(0);
  const int out = mkostemp(templ.data(), O_CLOEXEC);
  if (out < 0) return nullptr;
  unlink(templ.data());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    close(out);
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(out);
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    dup2(fds[0], 0);
    dup2(out, 1);
    dup2(out, 2);
    execl("/bin/sh", "sh", "-c", p->text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  p->fd = fds[1];
  p->pid = pid;
  p->output_fd = out;
  return p;
}

}  // namespace

std::string port_destination(int port) {
  if (port < 1 || port > 4) return "";
  const std::string var = "QNB_LPT" + std::to_string(port);
  const char* v = std::getenv(var.c_str());
  return v ? v : "";
}

bool port_is_text_command(int port) {
  if (port < 1 || port > 4) return false;
  const Destination d = destination(port);
  return d.kind == PrinterPort::command && !d.raw;
}

int default_lp_status() {
  return program_on_path("lp") && default_lp_accepting() ? k_printer_ready : k_printer_io_error;
}

int port_status(int port) {
  if (port < 1 || port > 4) return k_printer_io_error;
  const int simulated = console_printer_status(port);
  if (simulated >= 0 && simulated != k_printer_ready) return simulated;
  if (PrinterPort* p = open_ports[port - 1]) {
    poll_command(p);
    return command_failed(p) ? k_printer_io_error : k_printer_ready;
  }
  const Destination d = destination(port);
  if (d.missing) return k_printer_io_error;
  switch (d.kind) {
    case PrinterPort::discard: return k_printer_ready;
    case PrinterPort::command:
      if (!command_program_found(d.text)) return k_printer_io_error;
      if (d.default_lp && !default_lp_accepting()) return k_printer_io_error;
      return k_printer_ready;
    case PrinterPort::device: return device_status(d.text);
    case PrinterPort::file: return file_status(d.text);
  }
  return k_printer_io_error;
}

PrinterPort* port_open(int port) {
  if (port < 1 || port > 4 || open_ports[port - 1]) return nullptr;
  const Destination d = destination(port);
  if (d.missing) return nullptr;
  auto* p = new (std::nothrow) PrinterPort;
  if (!p) return nullptr;
  p->kind = d.kind;
  p->port = port;
  p->text = d.text;
  bool ok = true;
  switch (d.kind) {
    case PrinterPort::discard: break;
    case PrinterPort::command: ok = command_program_found(d.text) && start_command(p) != nullptr; break;
    case PrinterPort::device: p->fd = open(d.text.c_str(), O_WRONLY | O_CLOEXEC); ok = p->fd >= 0; break;
    case PrinterPort::file:
      p->fd = open(d.text.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      ok = p->fd >= 0;
      break;
  }
  if (!ok) {
    delete p;
    return nullptr;
  }
  open_ports[port - 1] = p;
  return p;
}

bool port_write(PrinterPort* p, const char* bytes, size_t count) {
  if (!p) return false;
  if (p->refused) return false;
  if (p->kind == PrinterPort::discard) return true;
  if (p->buffered + count > sizeof p->buffer) {
    if (!port_flush(p)) return false;
    if (count >= sizeof p->buffer) return write_all(p, bytes, count);
  }
  std::memcpy(p->buffer + p->buffered, bytes, count);
  p->buffered += count;
  return true;
}

bool port_flush(PrinterPort* p) {
  if (!p) return false;
  if (p->refused) return false;
  if (p->buffered == 0) return true;
  const size_t n = p->buffered;
  p->buffered = 0;
  return write_all(p, p->buffer, n);
}

bool port_failed(PrinterPort* p, std::string* message) {
  if (!p) return false;
  poll_command(p);
  if (!command_failed(p)) return false;
  if (message) *message = failure_message(p);
  return true;
}

bool port_close(PrinterPort* p, std::string* message) {
  if (!p) return true;
  port_flush(p);
  if (p->fd >= 0) {
    if (p->kind != PrinterPort::command && close(p->fd) != 0 && !p->refused) {
      p->refused = true;
      p->write_errno = errno;
    }
    if (p->kind == PrinterPort::command) close(p->fd);
  }
  if (p->kind == PrinterPort::command && p->pid > 0 && !p->ended) {
    // One that stopped reading would keep the program waiting too.
    if (p->refused && p->write_errno == EAGAIN) kill(p->pid, SIGTERM);
    int status = 0;
    while (waitpid(p->pid, &status, 0) < 0 && errno == EINTR) {
    }
    p->ended = true;
    p->wait_status = status;
  }
  const bool failed = command_failed(p);
  if (failed && message) *message = failure_message(p);
  if (p->output_fd >= 0) close(p->output_fd);
  if (p->port >= 1 && p->port <= 4 && open_ports[p->port - 1] == p) open_ports[p->port - 1] = nullptr;
  delete p;
  return !failed;
}

void reset_printer_port_state() {
  for (PrinterPort*& p : open_ports) {
    if (p) port_close(p, nullptr);
    p = nullptr;
  }
}
