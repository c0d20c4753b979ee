// The TRANSFER MANAGER menu and the operations it offers.
#pragma once

void transfer_manager();
void file_format_menu();
void export_addresses();
void import_addresses();
void undo_import();
// Import duplicate checking ON or OFF (key D, and F3 on the review screen
// with its own name of the feature).
void import_duplicate_switch(const char* name);
