// libFuzzer target: qnbman's reading of a help file, from the header to the
// last line of the manual. Built and run by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "help/format/help_file.h"
#include "manual/manual.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  HelpFile file;
  if (!parse_help_file(data, size, &file)) return 0;
  for (int i = -1; i <= file.topic_count; ++i) {
    const HelpTopic topic = help_topic(file, i);
    uint64_t pos = topic.text_offset;
    HelpLine line;
    for (int n = 0; n < topic.line_count && read_help_line(file, pos, &line, &pos); ++n) {
    }
  }
  write_manual(file, sink);
  return 0;
}
