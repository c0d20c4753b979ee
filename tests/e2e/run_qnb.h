// Runs the real qnb program on the headless console: a key script, a
// working directory and environment variables in; the exit code and the
// screen dumps out.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/screen_dump.h"

extern char** environ;

struct QnbRun {
  int exit_code = -1;  // 128 + signal when qnb was killed
  std::vector<ScreenDump> dumps;

  // The dump of <SNAP> n (from 1), or the final dump for n = 0.
  const ScreenDump& snap(size_t n) const {
    static const ScreenDump none{"", std::vector<std::string>(25), {}};
    if (n == 0) return dumps.empty() ? none : dumps.back();
    return n <= dumps.size() ? dumps[n - 1] : none;
  }
  // Whether any dump shows text on some row.
  bool shows(const std::string& text) const {
    for (const ScreenDump& d : dumps)
      for (const std::string& row : d.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

struct QnbOptions {
  std::vector<std::string> args;                         // command-line words after "qnb"
  std::vector<std::pair<std::string, std::string>> env;  // added to a clean QNB_* environment
  bool attrs = false;                                    // QNB_SCREEN_ATTRS=1
  // A one-topic qnb.hlp in the directory (unless one is there), so that a
  // run does not start with "Help is NOT available".
  bool help_file = true;
  unsigned timeout_seconds = 60;
  // Run a copy of qnb that lies in a directory of its own, away from the
  // build tree's qnb.hlp and forms beside the built program.
  bool program_alone = false;
};

// A fresh directory under the system's temporary directory; removed when the
// returned object goes away.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("qnb_run_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A copy of QNB_BINARY in a directory of its own, made once per test program
// and removed when it ends.
inline std::string lone_qnb_binary() {
  static TempDir dir;
  const std::filesystem::path copy = dir / "qnb";
  if (!std::filesystem::exists(copy)) std::filesystem::copy_file(QNB_BINARY, copy);
  return copy.string();
}

inline std::string read_text_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A help file of one topic without text lines, byte by byte: mark, topic
// count, 60 context entries, one 50-byte topic entry.
inline void write_minimal_help_file(const std::filesystem::path& path) {
  std::string bytes(3 + 120 + 50, '\0');
  bytes[0] = 20;
  bytes[1] = 1;
  const std::string title = "Help";
  bytes.replace(123, title.size(), title);
  bytes[123 + 41] = static_cast<char>(bytes.size());  // text offset: the end of the file
  bytes[123 + 49] = static_cast<char>(title.size());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs binary (normally QNB_BINARY) in dir with the key script; the key and
// screen files are written next to it as .qnb_keys and .qnb_screen.
inline QnbRun run_qnb_in(const std::filesystem::path& dir, const std::string& keys, const QnbOptions& options = {},
                         const std::string& binary = QNB_BINARY) {
  const std::filesystem::path keys_path = dir / ".qnb_keys";
  const std::filesystem::path screen_path = dir / ".qnb_screen";
  {
    std::ofstream out(keys_path, std::ios::binary | std::ios::trunc);
    out << keys << '\n';
  }
  std::filesystem::remove(screen_path);
  if (options.help_file && !std::filesystem::exists(dir / "qnb.hlp")) write_minimal_help_file(dir / "qnb.hlp");

  const std::string program = options.program_alone ? lone_qnb_binary() : binary;
  const pid_t pid = fork();
  if (pid == 0) {
    // Variables a test of this process may have set must not leak in.
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("QNB_", 0) == 0 || entry.rfind("NO_COLOR=", 0) == 0)
        names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& n : names) unsetenv(n.c_str());
    setenv("QNB_KEYS", keys_path.c_str(), 1);
    setenv("QNB_SCREEN", screen_path.c_str(), 1);
    if (options.attrs) setenv("QNB_SCREEN_ATTRS", "1", 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<std::string> words{program};
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    alarm(options.timeout_seconds);  // a hanging program ends the run, not the test suite
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  QnbRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.dumps = parse_dumps(read_text_file(screen_path));
  return run;
}

// The same in a directory of its own, removed afterwards.
inline QnbRun run_qnb(const std::string& keys, const QnbOptions& options = {}) {
  TempDir dir;
  return run_qnb_in(dir.path, keys, options);
}
