#include "sim/DeviceState.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltra {

// The simulator reads its state from a file, a pipe or a FIFO: a Linux program, so only here.
std::optional<DeviceState> DeviceState::loadFile(const std::string& path, std::string& error)
{
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return std::nullopt;
    };
    // Opened without waiting: open() of a FIFO that nobody writes to would wait for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(std::strerror(code));
    }
    // Not only regular files: a pipe such as --state <(...) is a fair source, as long as it ends.
    std::string text(kMaxFileBytes + 1, '\0');
    std::size_t got = 0;
    int readError = 0;
    if (S_ISFIFO(st.st_mode)) {
        // With no writer a FIFO reads as ended at once; a writer, even one still waiting in its
        // own open(), makes the read wait for what it writes.
        ssize_t n;
        do {
            n = ::read(fd, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
        if (n == 0) {
            ::close(fd);
            return fail("a FIFO with no writer, nothing to read");
        }
        if (n > 0) got = static_cast<std::size_t>(n);
        else if (errno != EAGAIN) readError = errno;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (readError == 0 && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            readError = n < 0 ? errno : 0;
            break;
        }
    }
    ::close(fd);
    if (readError != 0) return fail(std::string("cannot read: ") + std::strerror(readError));
    if (got > kMaxFileBytes)
        return fail("over " + std::to_string(kMaxFileBytes) + " bytes, far more than a state file");
    if (got == 0) return fail("an empty file, not a saved state");
    text.resize(got);
    auto state = fromText(text, error);
    if (!state) error = path + ": " + error;
    return state;
}

} // namespace zeltra
