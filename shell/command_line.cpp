#include "shell/command_line.h"

#include "platform/dos_file.h"
#include "platform/version.h"
#include "shell/startup.h"

namespace {

constexpr const char* k_usage_line = "usage: qnb [/P] [/M] [/C] [/S] [/X] [/D] [/0] [@macro] [database]\n";
constexpr const char* k_usage_rest =
    "  /P  do not check the printer      /M  monochrome screen\n"
    "  /C  allow colour settings         /S  write the screen through the BIOS path\n"
    "  /X  extra duplicate test          /D  no disk space check at installation\n"
    "  /0  keep lists that end up empty  @name  play back the macro name.CMD\n"
    "Switches may start with - as well as /. A drive X: is the directory QNB_DRIVE_X names.\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Jobs without a terminal: qnb COMMAND [OPTION]... ARGUMENT..., COMMAND one of import, export,\n"
    "list, update, sort, form, stock, print, zip-report, check, duplicates, households\n"
    "('qnb COMMAND --help' for each).\n";

constexpr size_t k_db_path_max = 65;

bool holds_blank(const std::string& w) { return w.find_first_of(" \t") != std::string::npos; }

// Characters, not bytes: a UTF-8 name becomes one byte a character in the
// PC's character set.
size_t character_count(const std::string& w) {
  size_t n = 0;
  for (unsigned char c : w) n += (c & 0xC0) != 0x80;
  return n;
}

// A shell word for text, in single quotes where it needs them.
std::string shell_quoted(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
                           std::string::npos)
    return text;
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The directory and the short name a drive mapping would give a name: false
// when the name has no directory or its last part is no short name.
bool drive_mapping_for(const std::string& name, std::string* dir, std::string* base) {
  const size_t cut = name.find_last_of("/\\");
  if (cut == std::string::npos) return false;
  *base = name.substr(cut + 1);
  if (base->empty() || base->size() > 12 || holds_blank(*base)) return false;
  *dir = cut == 0 ? "/" : name.substr(0, cut);
  return true;
}

constexpr const char* k_generic_hint = "map a drive to its directory (QNB_DRIVE_X=DIRECTORY) and name it X:NAME";

// DOS kept 65 characters of a path and split its command line at blanks, so
// such a name would be cut and a database installed in the wrong place. A
// drive mapped to the directory gives a short name.
int refuse_database_name(const std::string& word, std::FILE* err) {
  std::fprintf(err, "qnb: the database name \"%s\" %s\n", word.c_str(),
               character_count(word) > k_db_path_max ? "is longer than 65 characters" : "holds a blank");
  std::string dir;
  std::string base;
  if (drive_mapping_for(word, &dir, &base)) {
    std::fprintf(err, "qnb: map a drive to its directory instead: QNB_DRIVE_D=%s qnb D:%s\n",
                 shell_quoted(dir).c_str(), base.c_str());
  } else {
    std::fprintf(err, "qnb: %s\n", k_generic_hint);
  }
  return 2;
}

}  // namespace

int answer_command_line(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
  for (const std::string& w : words) {
    if (w == "--help") {
      std::fputs(k_usage_line, out);
      std::fputs(k_usage_rest, out);
      return 0;
    }
    if (w == "--version") {
      std::fprintf(out, "qnb %s (Tovel Quenby Plus, %s)\n", k_build_version, k_program_version_text);
      return 0;
    }
    if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
      std::fprintf(err, "qnb: unknown option %s\n", w.c_str());
      std::fputs(k_usage_line, err);
      std::fputs("Try 'qnb --help' for more information.\n", err);
      return 2;
    }
  }
  for (const std::string& w : words) {
    if (w.empty() || is_switch(w) || w[0] == '@') continue;
    if (character_count(w) > k_db_path_max || holds_blank(w)) return refuse_database_name(w, err);
  }
  return -1;
}

std::string blank_name_hint(const std::string& typed, size_t width) {
  std::string dir;
  std::string base;
  // Typed in the program, the directory is a DOS one (C: is "/" unless
  // mapped); the mapping needs the host's.
  if (drive_mapping_for(typed, &dir, &base)) {
    const std::string mapping = "QNB_DRIVE_D=" + shell_quoted(dos_display_path(dir)) + " qnb, then D:" + base;
    if (mapping.size() <= width) return "Map a drive to its directory instead:\n" + mapping;
  }
  std::string hint = k_generic_hint;
  hint[0] = 'M';
  return hint;
}
