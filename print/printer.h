// The printer: the readiness question and status test before printing, the
// trouble question before every printed line, and the open printer stream.
#pragma once

#include <cstddef>
#include <string>

#include "platform/printer_port.h"

enum class OutputDevice { printer, laser, screen, disk };

// The BIOS status byte of port 0-3 (the printer port setting's digit minus one).
int printer_status(int port);

// Asks "Make sure printer is ready", tests the status (0x90 exactly, unless
// /P) and opens the port of the settings. nullptr when the user declines.
PrinterPort* open_printer();

// Before every printed line of a run: true to stop. For Printer and Laser,
// with the printer checked, trouble bits 0x29 ask whether to stop; a print
// command that has ended with a failure shows its error box and stops.
bool printer_trouble_stop(OutputDevice device);

// Whether text printed through port 1-4 is converted from code page 437 to
// UTF-8: for a command port (lp reads today's character set) unless the port
// says "raw:" or the setting printer.charset is "cp437" (an old printer
// behind the command). Devices and files get the bytes as they are.
bool printer_converts_text(int port);
// Code page 437 text as UTF-8; bytes below 128 (line ends, form feeds,
// printer codes) as they are.
std::string cp437_text_to_utf8(const char* text, size_t count);

// Writes text to the open printer (buffered; a refused write is told at close
// or by printer_trouble_stop), converted as printer_converts_text says.
void printer_write(PrinterPort* p, const char* text, size_t count);
inline void printer_write(PrinterPort* p, const std::string& text) { printer_write(p, text.data(), text.size()); }
// Whether the open printer is a command port not marked "raw:" (a print
// system's text filter, which lays the text out on the page itself).
bool printer_text_filtered();

// Writes bytes that are not text (a PDF) as they are.
void printer_write_bytes(PrinterPort* p, const char* bytes, size_t count);
// Sends what is buffered: after every row, report line or form feed.
void printer_flush(PrinterPort* p);
// Closes the printer and waits for its command. False when the output was
// lost (the command failed or refused bytes): the error box naming the command
// and its first line of error output has then been shown, once per run.
bool close_printer(PrinterPort* p);
// True when the failure of the open printer's command has already been shown.
bool printer_failure_shown();

void reset_printer_state();
