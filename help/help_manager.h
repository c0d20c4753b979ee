// The Help Manager of qnb: F10 on any screen shows the help file's topic for
// that screen, with the topic index around it.
#pragma once

// Reads the screen-to-topic table of qnb.hlp; called once at start-up.
void load_help_contexts();
// Shows help from help_context; returns with the screen and cursor as found.
void help_manager();
