// Recording and playback live in the key reader: while recording each key
// read is also stored; while playing back keys come from the file.
#include "shell/macro.h"

#include <array>
#include <cstring>
#include <memory>

#include "help/help_contexts.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "shell/field_editor.h"
#include "shell/file_names.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

bool macro_recording = false;
bool macro_playing = false;
bool macro_dialog_busy = false;

namespace {

constexpr int k_block = 256;
constexpr uint8_t k_delay_mark = 0x17;   // Ctrl-W
constexpr uint8_t k_prompt_mark = 0x10;  // Ctrl-P
constexpr uint8_t k_end_mark = 0xA4;     // Shift-F9 in 8-bit form

DosHandle macro_file = k_no_handle;
// A recording is written beside any macro of its name and takes its place
// only when it ends whole; macro_file is then this file's handle.
std::unique_ptr<ReplaceFile> recording;
std::array<uint8_t, k_block> block{};
long block_valid = 0;  // bytes of the block that the file really held
uint32_t position = 1;
bool record_prompt = false;
bool play_prompt = false;

// Every delay mark opens its box over the last one; a file of nothing but
// marks must not nest them until the stack runs out. Past this depth a mark
// opens no box, recording and playing alike, so the two stay in step.
constexpr int k_max_delay_boxes = 32;
int delay_boxes_open = 0;

void show_delay_box(const char* text) {
  ++delay_boxes_open;
  show_info(text);
  --delay_boxes_open;
}

// The screen, cursor and field editor of the screen a dialog interrupts.
struct SavedScreen {
  ScreenBuffer screen;
  FieldTable fields;
  int row = 1;
  int col = 1;
  bool modified = false;
};

std::unique_ptr<SavedScreen> save_everything() {
  std::unique_ptr<SavedScreen> s(new (std::nothrow) SavedScreen);
  if (!s) return s;
  get_cursor(&s->row, &s->col);
  s->fields = field_table;
  s->modified = entry_modified;
  save_screen(&s->screen);
  return s;
}

void restore_everything(const SavedScreen& s) {
  restore_screen(&s.screen);
  field_table = s.fields;
  entry_modified = s.modified;
  set_cursor(s.row, s.col);
}

// A recording not ended whole is abandoned: the old macro stays.
void close_macro_file() {
  if (recording) {
    recording.reset();
  } else if (macro_file != k_no_handle) {
    dos_close(macro_file);
  }
  macro_file = k_no_handle;
}

bool write_block(uint32_t number) {
  return dos_seek(macro_file, (number - 1) * k_block) &&
         dos_write(macro_file, block.data(), k_block) == k_block;
}

// Reads block number; what lies beyond the file's end is not played.
void read_block(uint32_t number) {
  block_valid = 0;
  if (dos_seek(macro_file, (number - 1) * k_block)) {
    const long got = dos_read(macro_file, block.data(), k_block);
    block_valid = got < 0 ? 0 : got;
  }
}

void end_recording() {
  close_macro_file();
  macro_recording = false;
  record_prompt = false;
  play_prompt = false;
  show_macro_status();
}

void end_playback() {
  record_prompt = false;
  play_prompt = false;
  macro_playing = false;
  close_macro_file();
  show_macro_status();
}

void store_key(KeyCode k) {
  block[position % k_block] = static_cast<uint8_t>(key_byte(k));
  ++position;
  if (position % k_block == 0 && !write_block(position / k_block)) {
    end_recording();
    report_disk_full();
  }
}

KeyCode read_key_recording() {
  for (;;) {
    const KeyCode k = read_raw_key();
    if (k == key::shift_f9) {
      store_key(k);
      if (macro_recording) toggle_recording();
      return read_key();
    }
    if (record_prompt) {
      if (k == key::ret) {
        record_prompt = false;
        return k;
      }
    } else {
      store_key(k);
      if (!macro_recording) return k;  // the file could not be written
    }
    if (k == key::ctrl('W')) {
      if (delay_boxes_open < k_max_delay_boxes) show_delay_box("Delay recorded");
      continue;
    }
    if (k == key::ctrl('P')) {
      record_prompt = true;
      show_info("Prompt request recorded");
      continue;
    }
    return k;
  }
}

KeyCode read_key_playing() {
  for (;;) {
    if (play_prompt) {
      const KeyCode k = read_raw_key();
      if (k == key::end) continue;
      if (k == key::ret) play_prompt = false;
      return k;
    }
    if (position % k_block == 0) read_block(position / k_block + 1);
    const long at = static_cast<long>(position % k_block);
    if (at >= block_valid) {
      // The file ended without an end mark: the playback ends there.
      end_playback();
      return read_key();
    }
    const uint8_t b = block[static_cast<size_t>(at)];
    ++position;
    if (b == k_delay_mark) {
      if (delay_boxes_open < k_max_delay_boxes) {
        show_delay_box("Demo is waiting");
        if (!macro_playing) return read_key();
      }
      continue;
    }
    if (b == k_prompt_mark) {
      {
        // The keyboard answers; Shift-F9 there must not start a recording
        // under the playback, so the hot keys are ordinary keys meanwhile.
        MacroPause pause;
        show_info("Enter your response and press RETURN");
      }
      macro_playing = true;
      play_prompt = true;
      continue;
    }
    if (b == k_end_mark) {
      toggle_recording();
      return read_key();
    }
    return key_from_byte(b);
  }
}

}  // namespace

MacroPause::MacroPause() : recording_(macro_recording), playing_(macro_playing), busy_(macro_dialog_busy) {
  macro_recording = false;
  macro_playing = false;
  macro_dialog_busy = true;
}

MacroPause::~MacroPause() {
  macro_recording = recording_;
  macro_playing = playing_;
  macro_dialog_busy = busy_;
}

bool key_waiting() {
  if (batch_mode()) return false;
  // A macro's keys are in step only if nothing is discarded or taken
  // between them; keys typed meanwhile wait their turn.
  if (macro_active() && !play_prompt) return false;
  return console().key_waiting();
}

KeyCode read_key() {
  // A job without a terminal has no keys: whatever waits for one gives up.
  if (batch_mode()) return key::esc;
  if (macro_playing) return read_key_playing();
  if (macro_recording) return read_key_recording();
  for (;;) {
    const KeyCode k = read_raw_key();
    if ((k == key::shift_f9 || k == key::shift_f10) && !macro_dialog_busy && !error_box_open) {
      if (k == key::shift_f9) {
        toggle_recording();
      } else {
        start_playback("");
      }
      if (macro_active()) return read_key();
      continue;
    }
    return k;
  }
}

void show_macro_status() {
  const uint8_t keep = normal_attr;
  if (macro_recording || macro_playing) normal_attr = reverse_attr;
  put_text(1, 72, macro_recording ? "recording" : macro_playing ? "playback " : "         ");
  normal_attr = keep;
}

void start_playback(const std::string& name) {
  const int keep_context = help_context;
  help_context = help_screen::playback_macro;
  macro_dialog_busy = true;
  if (macro_recording) {
    show_error("Cannot PLAYBACK while RECORD is ON");
  } else if (auto saved = save_everything(); !saved) {
    show_error("Out of memory");
  } else {
    clear_screen();
    std::string path = name.empty() ? std::string() : name + ".CMD";
    bool chosen = !name.empty();
    if (!chosen) chosen = ask_file_name(db_dir, path, ".CMD", k_pick_existing, 0, " the MACRO you wish to playback") == 1;
    if (chosen) {
      const DosHandle h = dos_open(path, DosMode::read);
      if (h == k_no_handle) {
        show_error("Cannot open MACRO");
      } else {
        // Read apart from the running playback's block: a refused file
        // leaves that playback to the error box, which stops it.
        std::array<uint8_t, k_block> first{};
        const long got = dos_read(h, first.data(), k_block);
        if (got < 1 || first[0] != k_compat_mark) {
          show_error("MACRO is not compatible with QNB Plus");
          dos_close(h);
        } else {
          // A playback already running is replaced by this one.
          if (macro_playing) end_playback();
          macro_file = h;
          block = first;
          block_valid = got;
          position = 1;
          macro_playing = true;
          record_prompt = false;
          play_prompt = false;
        }
      }
    }
    restore_everything(*saved);
  }
  show_macro_status();
  help_context = keep_context;
  macro_dialog_busy = false;
}

void toggle_recording() {
  const int keep_context = help_context;
  help_context = help_screen::record_macro;
  macro_dialog_busy = true;
  if (macro_playing) {
    end_playback();
  } else if (macro_recording) {
    const bool written = write_block(position / k_block + 1) && recording && recording->commit();
    end_recording();
    if (!written) report_disk_full();
  } else if (auto saved = save_everything(); !saved) {
    show_error("Out of memory");
  } else {
    clear_screen();
    std::string path;
    if (ask_file_name(db_dir, path, ".CMD", k_type_new, 12, " the name of the MACRO: ") == 1) {
      recording = std::make_unique<ReplaceFile>();
      if (!recording->begin(path)) {
        recording.reset();
        show_error("Cannot open MACRO");
      } else {
        macro_file = recording->handle();
        position = 1;
        block.fill(0);
        block[0] = k_compat_mark;
        macro_recording = true;
        record_prompt = false;
      }
    }
    restore_everything(*saved);
    show_macro_status();
  }
  macro_dialog_busy = false;
  help_context = keep_context;
}

void reset_macro_state() {
  close_macro_file();
  macro_recording = false;
  macro_playing = false;
  macro_dialog_busy = false;
  block.fill(0);
  block_valid = 0;
  position = 1;
  record_prompt = false;
  play_prompt = false;
  delay_boxes_open = 0;
}
