#include "platform/terminfo_keys.h"

#include <string>

#include <ncursesw/curses.h>
// Last: term.h defines macros named like ordinary words (lines, columns, tab).
#include <ncursesw/term.h>

namespace {

void collect(std::vector<KeySequence>* out) {
  out->clear();
  for (std::string_view name : key_capability_names()) {
    const std::string cap(name);
    const char* value = tigetstr(cap.c_str());
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == 0) continue;
    KeySequence s;
    s.bytes = value;
    key_for_capability(name, &s.code);
    out->push_back(std::move(s));
  }
}

}  // namespace

bool terminfo_key_sequences(const char* term, std::vector<KeySequence>* out) {
  if (term == nullptr) {
    if (cur_term == nullptr) return false;
    collect(out);
    return true;
  }
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(term, -1, &status) != OK) {
    set_curterm(previous);
    return false;
  }
  collect(out);
  TERMINAL* const loaded = set_curterm(previous);
  del_curterm(loaded);
  return true;
}
