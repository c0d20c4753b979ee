// The LIST MANAGER menu and its operations.
#pragma once

void list_manager();
// Create List: the name, the kind, then the build or the manual selection.
void create_list();
// Merge Lists and Erase List.
void merge_lists();
void erase_list();
