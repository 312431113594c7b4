#pragma once

namespace zeltra::cli {

// Whether standard error goes to a person's terminal rather than a file or a pipe.
bool standardErrorIsTerminal();

// Output is UTF-8 whatever the locale, and the standard streams carry bytes as they are (a preset
// read from standard input or written to standard output is the file's bytes): a Windows console
// is told so and its streams do no newline translation; elsewhere the bytes pass through already.
void useUtf8Console();

} // namespace zeltra::cli
