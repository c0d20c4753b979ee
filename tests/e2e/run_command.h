// Runs a qnb subcommand as a script would: words, standard input, the
// working directory and extra variables in; exit code, standard output and
// standard error out.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/run_qnb.h"

struct CommandRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  // The first line of standard error.
  std::string first_error() const { return err.substr(0, err.find('\n')); }
};

inline CommandRun run_command(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              const std::string& input = "",
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::filesystem::path in = dir / ".cmd_in", out = dir / ".cmd_out", err = dir / ".cmd_err";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f << input;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("QNB_", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& n : names) unsetenv(n.c_str());
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(122);
    std::vector<std::string> words{QNB_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    alarm(60);
    execv(QNB_BINARY, argv.data());
    _exit(121);
  }
  CommandRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_text_file(out);
  run.err = read_text_file(err);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}
