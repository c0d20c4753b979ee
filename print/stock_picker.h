// "Label Stock Form" in the Form Manager: the user types a part or brand
// (5160, L7163, "Avery 5162"), picks one of the catalogue's matches, and a
// new form is made for it.
#pragma once

#include "print/label_stock.h"

// Asks for the words and shows the matches; the chosen product, or nullptr
// when the user leaves with ESC (or the catalogue is missing, which is said).
const LabelStock* pick_label_stock();
