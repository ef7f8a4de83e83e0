#pragma once

// wevelconf in the user's terminal, for where no window can be opened: the
// editing session shown on /dev/tty, its Save printing the Save's lines on
// standard output as the window's does. Returns the exit status: 0 after
// Save or Cancel, 1 when the terminal cannot be used or the client cannot
// be told, 128+N when signal N ended it.
int runTerminalFace();
