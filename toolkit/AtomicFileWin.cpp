/*
 * Windows form of the atomic save: a regular file or a new path gets its content through a
 * temporary file beside it, which is written, flushed and then moved over the target, while a
 * character device or a pipe is opened and written in place. Temporary names follow the
 * ".NAME.zeltra-PID-XXXXXX" pattern, and each save first deletes those whose process no longer
 * runs. The FIFO option is not read here. Failures come back through systemReason in the system's
 * own words.
 */
#include "toolkit/AtomicFile.h"
#include "toolkit/WideText.h"

#include <windows.h>

#include <filesystem>
#include <random>
#include <system_error>

namespace zeltra {

namespace fs = std::filesystem;

namespace {

// Turns a Win32 error code into the text that the system error category gives for it.
std::string systemReason(const std::string& what, DWORD code)
{
    return what + ": " + std::system_category().message(static_cast<int>(code));
}

bool writeAll(HANDLE file, std::string_view content, DWORD& code)
{
    while (!content.empty()) {
        // WriteFile takes a DWORD length, so content goes out in pieces of at most 1 GiB; a 3 GiB
        // string takes three calls, and a short write just loops with the rest.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr)) {
            code = GetLastError();
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

// The temporary files of the saves of NAME are ".NAME.zeltra-PID-XXXXXX", as on Linux.
std::wstring tempPrefix(const std::wstring& name) { return L"." + name + L".zeltra-"; }

std::wstring randomSuffix()
{
    static constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters / sizeof letters[0] - 2);
    std::wstring suffix(6, L' ');
    for (wchar_t& c : suffix) c = letters[pick(generator)];
    return suffix;
}

bool processRuns(DWORD pid)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A process that exists but refuses the handle counts as running, so its temporary file stays.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at
    // A zero timeout only polls: WAIT_TIMEOUT means the process has not exited yet.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Removes the temporary files of earlier saves of this target whose writer is gone.
void removeStale(const fs::path& dir, const std::wstring& prefix)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = it->path().filename().wstring();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::wstring rest = name.substr(prefix.size());
        const std::size_t dash = rest.find(L'-');
        // Only names of the form PID-XXXXXX, with one to ten pid characters and a six-character
        // suffix, are considered; other files that share the prefix are left alone.
        if (dash == 0 || dash == std::wstring::npos || dash > 10 || rest.size() != dash + 1 + 6) continue;
        DWORD pid = 0;
        bool digits = true;
        for (std::size_t i = 0; i < dash; ++i) {
            digits = digits && rest[i] >= L'0' && rest[i] <= L'9';
            pid = pid * 10 + static_cast<DWORD>(rest[i] - L'0');
        }
        // The file goes only when every pid character is a digit, it is not this process's own
        // (another thread may be saving it) and its process is not running.
        if (digits && pid != GetCurrentProcessId() && !processRuns(pid)) DeleteFileW(it->path().c_str());
    }
}

// A device (NUL, a COM port) or a pipe takes the content as a stream, in place.
bool writeInPlace(const std::wstring& path, const std::string& shown, std::string_view content,
                  std::string& error)
{
    // OPEN_EXISTING never creates anything, and the share flags let other users of the device or
    // pipe keep it open.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = systemReason(shown, GetLastError());
        return false;
    }
    DWORD code = 0;
    const bool written = writeAll(file, content, code);
    CloseHandle(file);
    if (!written) error = systemReason(shown, code);
    return written;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error,
                         const FileWriteOptions&)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::error_code ec;
    fs::path target(toWide(path));
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            error = path + ": " + ec.message();
            return false;
        }
    }
    const std::string shown = fromWide(target.wstring());
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        error = shown + ": is a folder";
        return false;
    }
    // Anything that exists and is neither a folder nor a regular file is written as a stream.
    if (fs::exists(status) && !fs::is_regular_file(status)) return writeInPlace(target.wstring(), shown, content, error);
    // Reserved device names (NUL, COM1) are devices wherever they stand.
    if (fs::exists(status) || target.filename().wstring().find(L'.') == std::wstring::npos) {
        // Access 0 opens the object only to learn its type; a failed probe falls through to a
        // normal save.
        const HANDLE probe = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            const DWORD type = GetFileType(probe);
            CloseHandle(probe);
            if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
                return writeInPlace(target.wstring(), shown, content, error);
        }
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    const std::wstring prefix = tempPrefix(target.filename().wstring());
    removeStale(dir, prefix);
    fs::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 100 names are tried: CREATE_NEW refuses an existing name, so only ERROR_FILE_EXISTS
    // moves on to a fresh random suffix, and any other error ends the loop.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = dir / (prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + randomSuffix());
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = systemReason(fromWide(dir.wstring()), GetLastError());
        return false;
    }
    // Each later failure closes the handle if it is still open, deletes the temporary file and
    // reports against the target, so nothing is left beside it.
    const auto fail = [&](DWORD code) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileW(temp.c_str());
        error = systemReason(shown, code);
        return false;
    };
    DWORD code = 0;
    if (!writeAll(file, content, code)) return fail(code);
    // The content must be on the disk before the move, or a crash after the move could leave the
    // target holding a partial file.
    if (!FlushFileBuffers(file)) return fail(GetLastError());
    // The handle was opened without sharing, so it is closed before the move; marking it invalid
    // keeps fail from closing it a second time.
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return true;
}

} // namespace zeltra
