// libFuzzer target: the headless console's key-file parser. A refused file's
// message goes to a terminal: it must hold printable ASCII only and stay
// short whatever the file holds. Built and run by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (parse_key_script(text, &events, &error)) {
    for (const ScriptEvent& ev : events) {
      if (ev.kind == ScriptEvent::key && (ev.code < -255 || ev.code > 255)) std::abort();
      if (ev.kind == ScriptEvent::printer_status && (ev.port < 1 || ev.port > 4)) std::abort();
    }
    return 0;
  }
  if (error.empty() || error.size() > 200) std::abort();
  for (const char c : error)
    if (c < 32 || c > 126) std::abort();
  return 0;
}
