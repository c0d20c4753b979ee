// The PC text screen: 25 x 80 cells of a code page 437 character and an
// attribute, laid out exactly as colour video memory, plus the hardware cursor.
// Everything the program draws ends up here; a console only shows it.
#pragma once

#include <cstdint>

constexpr int k_screen_rows = 25;
constexpr int k_screen_cols = 80;
constexpr int k_screen_bytes = k_screen_rows * k_screen_cols * 2;

// Cell (row, col), 1-based, is at byte ((row - 1) * 80 + (col - 1)) * 2:
// character first, attribute second.
extern uint8_t video_memory[k_screen_bytes];

inline int video_offset(int row, int col) { return ((row - 1) * k_screen_cols + (col - 1)) * 2; }

// The hardware cursor, 1-based. Setting it clamps to the screen.
void video_set_cursor(int row, int col);
int video_cursor_row();
int video_cursor_col();

// BIOS teletype-style output of one byte at the cursor: the cell keeps its
// attribute; BEL sounds the bell, BS moves left, CR and LF move the cursor.
void video_put_char(uint8_t c);

// BIOS "write character and attribute at cursor" with a count of 1.
void video_write_cell(uint8_t c, uint8_t attr);
// BIOS "read character and attribute at cursor".
void video_read_cell(uint8_t* c, uint8_t* attr);

// BIOS scroll-up of the whole screen: blanks every cell in attr.
void video_clear(uint8_t attr);
