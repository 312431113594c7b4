#include "cli/Terminal.h"

#include <unistd.h>

namespace zeltra::cli {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

// The bytes pass through as they are: a Linux terminal takes UTF-8.
void useUtf8Console() {}

} // namespace zeltra::cli
