#include "cli/commands.h"

#include <cstdarg>
#include <cstring>

namespace {

constexpr OptionSpec k_quiet = {"quiet", false, "-q, --quiet         no progress line"};

const std::vector<Command> k_commands = {
    {"import",
     "DATABASE FILE",
     "Adds the addresses of FILE ('-': standard input) at the end of DATABASE,\n"
     "as Import Addresses does after END on its review screen.",
     {{"format", true, "--format=FMT        wordperfect, word, multimate, wordstar, lotus, symphony, dbase,\n"
                       "                    framework, fixed, comma, quenby1, csv or vcard (default: by the\n"
                       "                    extension, .csv .vcf .wk1 .txt, else the format chosen on the screens)"},
      {"fields", true, "--fields=LAYOUT     field numbers in record order, comma separated (lotus: the column\n"
                       "                    letter of each field 1-21 in turn)"},
      {"duplicates", true, "--duplicates=WHAT   skip: drop addresses found as duplicates; add: keep them"},
      k_quiet},
     2,
     2,
     run_import},
    {"export",
     "DATABASE LIST FILE",
     "Writes the addresses of LIST in list order to FILE ('-': standard output).",
     {{"format", true, "--format=FMT        as for import"},
      {"fields", true, "--fields=LAYOUT     field numbers in record order, comma separated"},
      k_quiet},
     3,
     3,
     run_export},
    {"list",
     "DATABASE NAME [CRITERION]...",
     "Creates the automatic list NAME (or builds it again) with the criteria, as\n"
     "the criteria screen takes them: a word 'FIELD CONDITION VALUE' ('S = NY',\n"
     "'# >= 5000', 'L = SM*'), then '&', '+' or 'E' as its continuation. No\n"
     "criteria: all addresses.",
     {k_quiet},
     2,
     -1,
     run_list},
    {"update", "DATABASE LIST", "Builds the automatic LIST again from its stored criteria.", {k_quiet}, 2, 2, run_update},
    {"sort",
     "DATABASE LIST KEY...",
     "Sorts LIST by up to four keys: a field code (T F L C S Z A 1-6 V W X Y),\n"
     "optionally ':A' ascending (the default) or ':D' descending, as in 'Z L:D'.",
     {k_quiet},
     3,
     -1,
     run_sort},
    {"form",
     "--stock=PART DATABASE NAME",
     "Makes the form NAME in the database's directory for a product of the label-stock\n"
     "catalogue, as Label Stock Form does: PART is 'Avery 5160', or a part alone when\n"
     "one brand has it.",
     {{"stock", true, "--stock=PART        the product ('qnb stock WORDS' lists them)"}},
     2,
     2,
     run_form},
    {"stock",
     "[WORD]...",
     "Lists the products of the label-stock catalogue that match every word (brand,\n"
     "part or description); exits with 1 when none does.",
     {},
     0,
     -1,
     run_stock},
    {"print",
     "DATABASE LIST FORM",
     "Prints the labels of LIST on FORM (a form of the database's directory, of\n"
     "the current directory, or a bundled one).",
     {{"device", true, "--device=DEV        pdf (at the label stock's exact size), disk (the Disk device's\n"
                       "                    text), printer or laser (the port of QNB.SET); default pdf with\n"
                       "                    --output=*.pdf, disk with another --output, else printer"},
      {"output", true, "--output=FILE       the PDF or disk file ('-' or none: standard output)"},
      {"start", true, "--start=N           the list position to start at (default 1)"},
      {"copies", true, "--copies=N          labels for each address, 1-999 (default 1)"},
      k_quiet},
     3,
     3,
     run_print},
    {"zip-report",
     "DATABASE LIST",
     "Writes the zip code frequency report of LIST, which must be sorted by zip code.",
     {{"output", true, "--output=FILE       the report file ('-' or none: standard output)"}, k_quiet},
     2,
     2,
     run_zip_report},
    {"check",
     "DATABASE",
     "Checks the database's counters and last-name index without changing them;\n"
     "exits with 1 when they are damaged.",
     {},
     1,
     1,
     run_check},
    {"duplicates",
     "DATABASE",
     "Prints the groups of addresses of one person, as Find Duplicate Addresses\n"
     "finds them: one group a paragraph, 'NUMBER<TAB>FIRST LAST' a line, groups in\n"
     "the order of their lowest address number, separated by an empty line.",
     {{"households", false, "--households        the groups of people at one door instead"}, k_quiet},
     1,
     1,
     run_duplicates},
    {"households",
     "DATABASE LIST NAME",
     "Writes the manual list NAME of the addresses of LIST, one a household (the\n"
     "lowest address number of each door), as One Address a Household does.",
     {k_quiet},
     3,
     3,
     run_households},
};

}  // namespace

const std::vector<Command>& commands() { return k_commands; }

const Command* find_command(const std::string& name) {
  for (const Command& c : k_commands)
    if (name == c.name) return &c;
  return nullptr;
}

std::string command_help(const Command& c) {
  std::string text = std::string("usage: qnb ") + c.name + " [OPTION]... " + c.operands + "\n" + c.summary + "\n\n";
  for (const OptionSpec& o : c.options)
    if (o.name) text += std::string("  ") + o.help + "\n";
  text += "  -h, --help          this text\n";
  text += "Exit status: 0 done, 1 the job failed, 2 a usage error.\n";
  return text;
}

int job_error(const Job& job, int code, const std::string& text) {
  std::fprintf(job.err, "qnb: %s\n", text.c_str());
  return code;
}

int usage_error(const Job& job, const std::string& text) {
  std::fprintf(job.err, "qnb: %s\n", text.c_str());
  std::fprintf(job.err, "Try 'qnb %s --help' for more information.\n", job.command.c_str());
  return k_exit_usage;
}

void job_summary(const Job& job, const std::string& text) { std::fprintf(job.err, "%s\n", text.c_str()); }

std::string grouped(unsigned long n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

std::string counted(unsigned long n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

namespace {

const OptionSpec* find_option(const Command& c, const std::string& name) {
  for (const OptionSpec& o : c.options)
    if (o.name && name == o.name) return &o;
  return nullptr;
}

}  // namespace

int run_subcommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
  if (words.empty()) return -1;
  const Command* c = find_command(words[0]);
  if (!c) return -1;
  Job job;
  job.command = c->name;
  job.out = out;
  job.err = err;
  bool options_ended = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (options_ended || w == "-" || w.empty() || w[0] != '-') {
      job.operands.push_back(w);
      continue;
    }
    if (w == "--") {
      options_ended = true;
      continue;
    }
    if (w == "-h" || w == "--help") {
      std::fputs(command_help(*c).c_str(), out);
      return k_exit_ok;
    }
    if (w == "-q" && find_option(*c, "quiet")) {
      job.options["quiet"] = "";
      continue;
    }
    if (w.size() < 3 || w[1] != '-') return usage_error(job, "unknown option " + w);
    const size_t eq = w.find('=');
    const std::string name = w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* o = find_option(*c, name);
    if (!o) return usage_error(job, "unknown option --" + name);
    if (!o->takes_value) {
      if (eq != std::string::npos) return usage_error(job, "option --" + name + " takes no value");
      job.options[name] = "";
      continue;
    }
    if (eq != std::string::npos) {
      job.options[name] = w.substr(eq + 1);
    } else if (i + 1 < words.size()) {
      job.options[name] = words[++i];
    } else {
      return usage_error(job, "option --" + name + " needs a value");
    }
  }
  job.quiet = job.has("quiet");
  const int n = static_cast<int>(job.operands.size());
  if (n < c->min_operands) return usage_error(job, std::string("missing operand: ") + c->name + " takes " + c->operands);
  if (c->max_operands >= 0 && n > c->max_operands)
    return usage_error(job, "unexpected operand " + job.operands[static_cast<size_t>(c->max_operands)]);
  return c->run(job);
}
