// One command-line job: its parsed words, where it reports, and the
// session it runs in (the same operations the screens run, without a
// terminal).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Exit codes of every subcommand.
constexpr int k_exit_ok = 0;
constexpr int k_exit_failed = 1;
constexpr int k_exit_usage = 2;

struct Job {
  std::string command;
  std::map<std::string, std::string> options;  // long name without "--"; flags hold ""
  std::vector<std::string> operands;
  bool quiet = false;
  std::FILE* out = stdout;
  std::FILE* err = stderr;

  bool has(const std::string& option) const { return options.count(option) != 0; }
  std::string option(const std::string& name, const std::string& fallback = "") const {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// "qnb: TEXT" on the job's standard error; returns code.
int job_error(const Job& job, int code, const std::string& text);
// A usage error: the line, then where to find help; returns 2.
int usage_error(const Job& job, const std::string& text);
// The line that ends every job, on standard error.
void job_summary(const Job& job, const std::string& text);
// 1204 as "1,204".
std::string grouped(unsigned long n);
// "1 address", "1,204 addresses".
std::string counted(unsigned long n, const char* one, const char* many);
