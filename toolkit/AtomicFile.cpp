/*
 * Replaces a file's contents so readers see either the whole old file or the whole new one. The
 * content goes into a hidden temporary in the same directory, is flushed to disk and renamed over
 * the target, and then the directory is flushed so the rename persists. A symlinked target is
 * resolved first. An existing file keeps its permission bits, and a new one gets the umask-derived
 * mode. On failure the temporary is removed, error gets "name: system reason" and the function
 * returns false.
 */
#include "toolkit/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltra {

namespace fs = std::filesystem;

namespace {

std::string systemReason(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

mode_t modeForNewFile()
{
    // The umask can be read only by setting it, so it is set to 0 and restored at once. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            // A write interrupted by a signal is retried, and a short write loops on the
            // remainder.
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::error_code ec;
    fs::path target(path);
    // Renaming onto a link would replace the link by a plain file.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // Resolves the link chain, so the rename replaces the file the link points to and keeps
        // the link.
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            error = systemReason(path, ec.value());
            return false;
        }
    }
    mode_t mode = modeForNewFile();
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            error = systemReason(target.string(), EISDIR);
            return false;
        }
        // Copies all permission bits of the old file, including the special ones.
        mode = old.st_mode & 07777;
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary sits in the target's directory so rename stays within one filesystem. mkstemp
    // fills in the X's.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = systemReason(dir.string(), errno);
        return false;
    }
    const auto fail = [&](const std::string& what, int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        error = systemReason(what, code);
        return false;
    };
    if (::fchmod(fd, mode) != 0) return fail(temp, errno);
    if (!writeAll(fd, content)) return fail(target.string(), errno);
    if (::fsync(fd) != 0) return fail(target.string(), errno);
    // close can report a write that failed late, so its error still aborts before the rename.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = systemReason(target.string(), code);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = systemReason(target.string(), code);
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace zeltra
