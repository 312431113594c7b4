#include "cli/PortDrain.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zeltra::cli {

namespace {

// The descriptor through which this process holds the device: the port adapter keeps its
// own, and every descriptor of one terminal shares its output queue.
int openDescriptorOf(const std::string& device)
{
    struct stat wanted {};
    if (device.empty() || ::stat(device.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode)) return -1;
    const long highest = std::min(::sysconf(_SC_OPEN_MAX), 4096L);
    for (int fd = 0; fd < highest; ++fd) {
        struct stat held {};
        if (::fstat(fd, &held) == 0 && S_ISCHR(held.st_mode) && held.st_rdev == wanted.st_rdev) return fd;
    }
    return -1;
}

} // namespace

void waitUntilSent(const std::string& device, std::int64_t limitMs)
{
    const int fd = openDescriptorOf(device);
    if (fd < 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
        if (std::chrono::steady_clock::now() >= end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace zeltra::cli
