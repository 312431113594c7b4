/*
 * Wraps a target stream's buffer in an unbuffered streambuf that forwards each character, block
 * and sync, recording the system error of the first one that fails. arrived() flushes and reports
 * whether any failure was recorded.
 */
#include "cli/WatchedOutput.h"

#include <cerrno>
#include <cstring>

namespace zeltra::cli {

WatchedOutput::WatchedOutput(std::ostream& target) : std::ostream(nullptr), buffer_(target.rdbuf())
{
    rdbuf(&buffer_);
}

bool WatchedOutput::arrived()
{
    flush();
    return buffer_.failure.empty();
}

// The target's errno is read right after its own call: anything in between could change it.
WatchedOutput::Forward::int_type WatchedOutput::Forward::overflow(int_type c)
{
    // EOF here means nothing to write, not a failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // Cleared first, so a target that fails without setting errno gets the fixed message rather
    // than a stale error.
    errno = 0;
    if (!target || traits_type::eq_int_type(target->sputc(traits_type::to_char_type(c)), traits_type::eof())) {
        failed(errno);
        return traits_type::eof();
    }
    return c;
}

std::streamsize WatchedOutput::Forward::xsputn(const char* s, std::streamsize n)
{
    errno = 0;
    const std::streamsize written = target ? target->sputn(s, n) : 0;
    if (written < n) failed(errno);
    return written;
}

int WatchedOutput::Forward::sync()
{
    errno = 0;
    if (target && target->pubsync() == 0) return 0;
    failed(errno);
    return -1;
}

void WatchedOutput::Forward::failed(int error)
{
    if (failure.empty()) failure = error != 0 ? std::strerror(error) : "the output was not taken";
}

} // namespace zeltra::cli
