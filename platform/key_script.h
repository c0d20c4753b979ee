// The key file of the headless console: tokens that type keys, take screen
// snapshots and set simulated printer status.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

struct ScriptEvent {
  enum Kind { key, snap, printer_status };
  Kind kind = key;
  KeyCode code = 0;        // key: the KeyCode
  bool typed_ahead = false;  // key: marked with ~
  int port = 0;            // printer_status: 1-4
  int status = 0;          // printer_status: the status byte
};

// Parses a key file (a UTF-8 byte-order mark at its start is skipped). On an
// unknown token or a string that is not UTF-8 returns false with a message
// naming the token and its line in *error.
bool parse_key_script(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

// text as it may be shown on a terminal: bytes outside printable ASCII as
// \xHH, and no more than max bytes of it followed by "...".
std::string printable_text(const std::string& text, size_t max = 40);

// The KeyCode of a <NAME> token's name (without brackets), or false.
bool key_token_code(const std::string& name, KeyCode* code);
