// The open database's counters held against its files, for a check that
// changes nothing: what opening would put right or work around silently.
#pragma once

#include <string>
#include <vector>

// One line for each counter that its file does not bear out; empty when all
// hold. Reads the control record again (opening may have raised a counter
// in memory).
std::vector<std::string> database_counter_faults();
