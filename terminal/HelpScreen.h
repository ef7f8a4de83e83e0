#pragma once

#include "Terminal.h"

// Every key of the face, by the part it works in (the list, the filter,
// the settings, the world editor, the questions), on a screen of its own
// until the user goes back. F1 opens it everywhere, and ? where nothing is
// typed.
void showHelp(Terminal& terminal);
