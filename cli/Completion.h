#pragma once

#include <ostream>

namespace zeltra::cli {

// A bash script that completes zeltra's command line from the command table: the commands
// (and help COMMAND), each command's options, file names for file arguments and file options,
// and COM1..COM16 or a device file for --port. It defines _zeltra and registers it for zeltra.
void printBashCompletion(std::ostream& out);

} // namespace zeltra::cli
