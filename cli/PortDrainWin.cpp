#include "cli/PortDrain.h"

namespace zeltra::cli {

// The Windows port adapter returns from a write only once the driver has taken the bytes
// (an overlapped write awaited to its end), so there is nothing left to wait for here.
void waitUntilSent(const std::string&, std::int64_t) {}

} // namespace zeltra::cli
