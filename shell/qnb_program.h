// The program put together: what the main file wires (the managers of the
// main menu and the hooks lower layers call upward) and the one reset of the
// whole program's state. The only file besides qnb_main.cpp that includes
// every subsystem.
#pragma once

// Every subsystem's state as at program start, and the program wired.
// Tests call it before each test, so they pass in any order.
void reset_all_state();
