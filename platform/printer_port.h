// The parallel printer ports LPT1-LPT4 on Linux. QNB_LPTn names where port n
// prints: "|COMMAND" (started through /bin/sh for each open), a character
// device, "file:PATH" or another path (appended to), any of them with "raw:"
// in front to say that text goes as the program made it. Unset, the port is "|lp"
// when lp exists; on the headless console an unset port discards its output.
// The status is a BIOS printer status byte (0x90: selected, not busy).
#pragma once

#include <cstddef>
#include <string>

// BIOS status bits.
constexpr int k_printer_timeout = 0x01;
constexpr int k_printer_io_error = 0x08;
constexpr int k_printer_selected = 0x10;
constexpr int k_printer_paper_out = 0x20;
constexpr int k_printer_ack = 0x40;
constexpr int k_printer_not_busy = 0x80;
constexpr int k_printer_ready = k_printer_selected | k_printer_not_busy;

struct PrinterPort;

// Status of port 1-4. While the port is open its command's state counts: a
// command that has ended with a failure reads as 08.
int port_status(int port);

// Opens port 1-4 for writing; nullptr when it cannot be opened.
PrinterPort* port_open(int port);
// Buffered; false once the destination has refused bytes (a command that has
// gone away). Never raises SIGPIPE.
bool port_write(PrinterPort* p, const char* bytes, size_t count);
bool port_flush(PrinterPort* p);
// True, while the port is open, when its command has already ended with a
// failure; *message then says so (see port_close).
bool port_failed(PrinterPort* p, std::string* message);
// Closes the port and, for a command, waits for it. False when anything
// written was refused or the command ended with a failure; *message then
// names the command and the first line of what it wrote on its standard
// output or error (which never reach the terminal).
bool port_close(PrinterPort* p, std::string* message);

// The unset port's "|lp": 90 when lp exists and its destination (LPDEST,
// PRINTER or the print system's default, as lpstat tells) accepts jobs, else 08.
int default_lp_status();

// Whether port 1-4 prints through a command (the unset port's lp included)
// that is not marked "raw:" in front (QNB_LPT1='raw:|lp -o raw'): such a
// command reads text in today's character set.
bool port_is_text_command(int port);

// The destination text of port 1-4 as the environment gives it ("" unset).
std::string port_destination(int port);
// Forget cached facts (tests change the environment between runs).
void reset_printer_port_state();
