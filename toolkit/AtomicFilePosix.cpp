#include "toolkit/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltra {

namespace fs = std::filesystem;

namespace {

std::string systemReason(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// On failure code holds errno.
bool writeAll(int fd, std::string_view content, int& code)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The temporary files of the saves of NAME are ".NAME.zeltra-PID-XXXXXX": the program's name
// tells them apart from anyone else's files and the writer's process id says whether a save may
// still be writing one. A long NAME is cut so that the whole stays a legal file name.
constexpr std::size_t kPidAndSuffixRoom = 10 + 1 + 6; // the longest pid, '-', XXXXXX

std::string tempPrefix(const std::string& name)
{
    const std::string head = ".";
    const std::string tail = ".zeltra-";
    const std::size_t room = NAME_MAX - head.size() - tail.size() - kPidAndSuffixRoom;
    return head + name.substr(0, room) + tail;
}

std::string randomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[pick(generator)];
    return suffix;
}

// The writer's pid when name is one of prefix's temporary files, else 0.
pid_t tempWriter(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 1 + 6) return 0;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    for (std::size_t i = dash + 1; i < rest.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return 0;
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes what saves of the same target left when they were killed between naming their file
// and the rename. Only a file whose writer is gone for sure goes: this process's own may belong
// to a save on another thread, and a process that exists (kill answers, or refuses with EPERM)
// may still be writing, even if it is only a later process that got the same pid.
void removeStaleTemps(const fs::path& dir, const std::string& prefix)
{
    DIR* const folder = ::opendir(dir.c_str());
    if (!folder) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t writer = tempWriter(entry->d_name, prefix);
        if (writer == 0 || writer == self) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// A new file in dir without a name, of which a kill leaves nothing; -1 where the system or the
// file system cannot make one.
int openUnnamed(const fs::path& dir, mode_t mode)
{
#ifdef O_TMPFILE
    return ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)dir;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Names the unnamed file fd as a fresh temporary file, path in temp: the one moment a kill can
// leave something behind is between this and the rename.
bool nameUnnamed(int fd, const std::string& namePrefix, std::string& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = namePrefix + randomSuffix();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
}

int createNamed(const std::string& namePrefix, mode_t mode, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = namePrefix + randomSuffix();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return -1;
}

// Fills fd with content, gives it the mode wanted and takes it to the disk.
bool fill(int fd, std::string_view content, mode_t mode, bool exactMode, int& code)
{
    if (exactMode && ::fchmod(fd, mode) != 0) {
        code = errno;
        return false;
    }
    if (!writeAll(fd, content, code)) return false;
    if (::fsync(fd) != 0) {
        code = errno;
        return false;
    }
    return true;
}

// Writes content to a new file beside target that has reached the disk and is named temp, ready
// for the rename. Where a file can start without a name it gets one only when whole.
bool writeTemp(const fs::path& target, std::string_view content, mode_t mode, bool exactMode, std::string& temp,
               std::string& error)
{
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = tempPrefix(target.filename().string());
    removeStaleTemps(dir, prefix);
    const std::string namePrefix = (dir / prefix).string() + std::to_string(::getpid()) + "-";

    int code = 0;
    if (const int fd = openUnnamed(dir, mode); fd >= 0) {
        if (!fill(fd, content, mode, exactMode, code)) {
            ::close(fd);
            error = systemReason(target.string(), code);
            return false;
        }
        const bool named = nameUnnamed(fd, namePrefix, temp);
        ::close(fd);
        if (named) return true;
        // Without /proc there is no way to name it: write a named file instead.
    }

    const int fd = createNamed(namePrefix, mode, temp);
    if (fd < 0) {
        error = systemReason(dir.string(), errno);
        return false;
    }
    const bool filled = fill(fd, content, mode, exactMode, code);
    if (::close(fd) != 0 && filled) code = errno;
    if (!filled || code != 0) {
        ::unlink(temp.c_str());
        error = systemReason(target.string(), code);
        return false;
    }
    return true;
}

bool replaceRegularFile(const fs::path& target, std::string_view content, mode_t mode, bool exactMode,
                        std::string& error)
{
    std::string temp;
    if (!writeTemp(target, content, mode, exactMode, temp, error)) return false;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = systemReason(target.string(), code);
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Keeps SIGPIPE from ending the process while this thread writes to a FIFO whose reader may
// leave: the write then fails with EPIPE, reported like any other failure. The signal this
// raised is taken back; one that was pending before is left for its owner.
class SigpipeHeld {
public:
    SigpipeHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        wasPending_ = pending();
    }
    ~SigpipeHeld()
    {
        if (!wasPending_ && pending()) {
            const timespec now{};
            ::sigtimedwait(&pipe_, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    static bool pending()
    {
        sigset_t set;
        return ::sigpending(&set) == 0 && sigismember(&set, SIGPIPE) == 1;
    }
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

// A FIFO or a device takes the content as a stream: there is nothing to rename, and a file put
// in its place would cut off whoever reads it.
bool writeInPlace(const fs::path& target, const struct stat& seen, std::string_view content,
                  const FileWriteOptions& options, std::string& error)
{
    const bool fifo = S_ISFIFO(seen.st_mode);
    const bool wait = options.fifoWithoutReader == FifoWithoutReader::Wait;
    int fd;
    do {
        fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = fifo && errno == ENXIO ? target.string() + ": a FIFO with no reader"
                                       : systemReason(target.string(), errno);
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        error = target.string() + ": replaced by something else while saving";
        return false;
    }
    // A reader is there: from now on a full pipe is waited for, not an error.
    if (!wait) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int code = 0;
    bool written;
    {
        const SigpipeHeld held;
        written = writeAll(fd, content, code);
    }
    if (::close(fd) != 0 && written && errno != EINTR) {
        written = false;
        code = errno;
    }
    if (!written) error = systemReason(target.string(), code);
    return written;
}

const char* kindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR: return "a directory";
    case S_IFSOCK: return "a socket";
    case S_IFBLK: return "a block device";
    default: return "not a regular file";
    }
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error,
                         const FileWriteOptions& options)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::error_code ec;
    fs::path target(path);
    // Renaming onto a link would replace the link by a plain file.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            error = systemReason(path, ec.value());
            return false;
        }
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = systemReason(target.string(), errno);
            return false;
        }
        return replaceRegularFile(target, content, 0666, false, error);
    }
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: return replaceRegularFile(target, content, st.st_mode & 07777, true, error);
    case S_IFIFO:
    case S_IFCHR: return writeInPlace(target, st, content, options, error);
    default: error = target.string() + ": " + kindOf(st.st_mode) + ", not a file to write to"; return false;
    }
}

} // namespace zeltra
