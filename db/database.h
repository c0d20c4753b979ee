// Opening, installing and committing the address database, and the Special
// Functions menu.
#pragma once

enum class OpenResult { opened, not_opened, escaped };

// With ask, the name is entered on rows 24-25 (or picked); without, db_path
// as it stands is opened.
OpenResult open_database(bool ask);
bool open_database_files();
void close_database();
void commit_database();
void install_database();
void special_functions_menu();
