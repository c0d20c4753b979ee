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

// Parses a key file. On an unknown token returns false with a message naming
// the token and its line in *error.
bool parse_key_script(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

// The KeyCode of a <NAME> token's name (without brackets), or false.
bool key_token_code(const std::string& name, KeyCode* code);
