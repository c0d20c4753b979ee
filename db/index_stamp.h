// The check of the last-name index at every open reads the whole address
// file. A clean close of a session that could write leaves beside the
// database (NAME.QNC) what its three files were then, with the index whole:
// an open that finds the files so needs no check. Before a session first
// writes the database the stamp goes, and its directory is flushed, so that
// no stop in the middle of a change can leave a stamp that still matches.
// Anything else that changes the files (another program, a copy, a restore)
// changes what the stamp holds, and the next open checks.
#pragma once

// Whether NAME.QNC holds what the open database's three files are now.
bool index_stamp_matches();
// Called before every write to the database's files.
void note_database_write();
// At open, once the index is known whole (checked, repaired, or stamped).
void index_known_whole();
// At the close of the database: a read-write session whose index was whole
// flushes the files and stamps them, unless their stamp is still theirs.
void leave_index_stamp();
void reset_index_stamp_state();
