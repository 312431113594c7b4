#pragma once

#include "cli/CliPlatform.h"

#include <QStringList>

namespace zeltra::cli {

// Runs one command line of `zeltra` (arguments[0] is the program) and returns its exit status.
// Device commands drive the platform's port and event loop; the others need neither.
int run(const QStringList& arguments, CliPlatform& platform, Console& console);

} // namespace zeltra::cli
