// The last-name index checked against the address file when a database is
// opened, and built again from the addresses when it does not hold: a stop
// in the middle of a change, or a damaged file, must not leave Find and the
// duplicate check following chains that name the wrong people.
#pragma once

// True when every key in use can be found by its name's probe, heads a
// chain of present addresses of that name that name the key, no address is
// in two chains or twice in one, and every present address with a key is
// in its chain. Reads both files once from start to end.
bool lastname_index_whole();

// The key file written again from the present addresses, oldest first, as
// storing them one by one would have made it; the addresses' links and
// unique_lastnames follow. False when a write failed.
bool rebuild_lastname_index();

// For an index found not whole at open: rebuilds it with one notice
// (read/write), or says so and works without it (read-only).
void repair_lastname_index();
