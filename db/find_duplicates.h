// Find Duplicate Addresses (Special Functions): the database scanned for the
// addresses of one person, or the people of one door, and each group shown
// side by side to be merged or skipped.
#pragma once

void find_duplicate_addresses();
