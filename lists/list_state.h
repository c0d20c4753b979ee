// The List Manager's global state: the one open list with its block buffer,
// and the menu's selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/list_codec.h"
#include "platform/dos_file.h"

constexpr int k_no_block = -1;

struct OpenList {
  std::string file_name;  // drive, directory, name and ".LST" as chosen
  DosHandle handle = k_no_handle;
  ListHeader header{};
  uint16_t count = 0;
  EntryBlock block{};
  int held_block = k_no_block;
  bool block_changed = false;
  bool read_only = false;  // the file refused writing; opened for reading
  SelectionCriterion criterion{};
  // Blocks read ahead of a walk through the file: blocks ahead_first ..
  // ahead_first + ahead_blocks - 1 as the file held them; any write to the
  // file drops them.
  std::vector<uint8_t> ahead;
  uint16_t ahead_first = 0;
  uint16_t ahead_blocks = 0;
};

// At most one list is open at a time.
extern OpenList open_list_file;
extern int list_menu_selection;

void reset_list_state();
