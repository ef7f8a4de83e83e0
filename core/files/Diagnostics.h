#pragma once

#include <string>
#include <string_view>

namespace wevel {

// wevelconf's own messages, on standard error. Run by the client's
// "/quote -dexec !wevelconf", standard output and standard error are one
// pipe, and the client runs each line it reads from it as typed at its
// prompt: a line that is no command goes to the game as text. There, each
// message is written as a client command that shows it to the player
// instead ("/echo -e -- wevelconf: ..."); elsewhere as "wevelconf: ...".

// Whether standard output and standard error are the same pipe.
bool outputsShareOnePipe();

// A message as it is written: one line, `message` with its line breaks
// taken out, in the form the streams call for.
std::string diagnosticLine(std::string_view message, bool forTheClient);

// Writes `message` to standard error as diagnosticLine() makes it.
void say(std::string_view message);

} // namespace wevel
