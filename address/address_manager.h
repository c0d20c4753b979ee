// The Address Manager: adding, browsing, changing, deleting and finding addresses.
#pragma once

void address_manager();
