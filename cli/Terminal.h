#pragma once

namespace zeltra::cli {

// Whether standard error goes to a person's terminal rather than a file or a pipe.
bool standardErrorIsTerminal();

// Output is UTF-8 whatever the locale; a Windows console is told so, elsewhere the bytes pass
// through as they are.
void useUtf8Console();

} // namespace zeltra::cli
