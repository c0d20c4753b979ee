#include "platform/std_streams.h"

#include <unistd.h>

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }
