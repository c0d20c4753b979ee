// The FORM MANAGER menu, reached with F from the main menu.
#pragma once

void form_manager();
void reset_form_manager_state();
