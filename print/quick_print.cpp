#include "print/quick_print.h"

// Printing is not built yet: Quick Print returns at once.
void quick_print(uint16_t, const AddressForm&) {}
