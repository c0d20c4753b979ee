// Whether the standard streams reach a person at a terminal.
#pragma once

bool stdout_is_terminal();
