// The subcommands of qnb: recognised by the first word, before the
// terminal is touched. Adding one is a row of k_commands and a function.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/job.h"

struct OptionSpec {
  const char* name;  // without "--"
  bool takes_value;
  const char* help;  // "--name=VALUE  what it does", as --help lists it
};

constexpr int k_max_options = 8;

struct Command {
  const char* name;
  const char* operands;  // "DATABASE FILE", as the usage line names them
  const char* summary;   // what it does, one or two lines of --help
  OptionSpec options[k_max_options];
  int min_operands;
  int max_operands;  // -1: any number
  int (*run)(Job& job);
};

// Jobs, one per subcommand (cli/*_jobs.cpp).
int run_import(Job& job);
int run_export(Job& job);
int run_list(Job& job);
int run_update(Job& job);
int run_sort(Job& job);
int run_print(Job& job);
int run_zip_report(Job& job);
int run_check(Job& job);
int run_duplicates(Job& job);
int run_households(Job& job);
int run_form(Job& job);
int run_stock(Job& job);

const std::vector<Command>& commands();
const Command* find_command(const std::string& name);

// -1 when the first word names no subcommand (the full-screen program runs).
// Otherwise the job's exit code: 0 done, 1 failed, 2 usage error.
int run_subcommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err);

// The subcommand's --help text.
std::string command_help(const Command& c);
