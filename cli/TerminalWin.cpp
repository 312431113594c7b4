#include "cli/Terminal.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zeltra::cli {

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void useUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
    // A preset on standard input or output keeps its CR LF: no newline translation either way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace zeltra::cli
