#pragma once

#include <cstddef>

namespace wevel {

// Asks the kernel to back a large, not yet touched buffer with huge pages.
// A script of tens of megabytes and its world list are otherwise faulted in
// 4 KiB at a time: tens of thousands of faults, a third of the time taken
// to read such a script. Only advice: where it is not followed, nothing changes.
void adviseHugePages(void* data, std::size_t bytes);

} // namespace wevel
