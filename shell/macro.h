// Keystroke macros: recording into and playing back from .CMD files.
#pragma once

#include <string>

#include "platform/console.h"

extern bool macro_recording;
extern bool macro_playing;
extern bool macro_dialog_busy;

// True while a macro records or plays back (the file dialogs type names then).
inline bool macro_active() { return macro_recording || macro_playing; }

void start_playback(const std::string& name);
// Stops a playback, else stops a recording, else asks for a name and records.
void toggle_recording();
void show_macro_status();
// No macro recording or playing, its file closed.
void reset_macro_state();

// Holds a running macro still for a moment: keys come from the keyboard and
// are not recorded, and the macro hot keys are passed on as ordinary keys.
class MacroPause {
public:
  MacroPause();
  ~MacroPause();
  MacroPause(const MacroPause&) = delete;
  MacroPause& operator=(const MacroPause&) = delete;

private:
  bool recording_;
  bool playing_;
  bool busy_;
};
