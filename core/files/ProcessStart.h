#pragma once

namespace wevel {

// The first thing wevelconf does, before anything opens a file.
//
// Standard input, output and error that the tool was started without
// (`wevelconf >&-`) are opened on /dev/null, so that no connection or file
// opened later takes their numbers: the lines of a Save would
// otherwise go into the display connection, or into the script. Standard
// output gets /dev/null for reading only, so that writing the Save's lines
// fails, and the tool says it cannot tell the client, as with a closed
// output.
//
// A client that stops reading (SIGPIPE) and a file-size limit (SIGXFSZ, from
// `ulimit -f`) must not kill the tool halfway through a Save: the write then
// fails with EPIPE or EFBIG, the former script stays whole and the window
// says why.
void prepareProcess();

} // namespace wevel
