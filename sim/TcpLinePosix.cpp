/*
 * Implements the TCP line on POSIX sockets: a non-blocking loopback listener, at most one accepted
 * client, and reads and writes that never wait. A closed descriptor is always -1, which
 * closeQuietly keeps on every path, so listen can run again and the destructor closes only what is
 * open.
 */
#include "sim/TcpLine.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltra {

namespace {

void closeQuietly(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

TcpLine::~TcpLine()
{
    closeQuietly(client_);
    closeQuietly(listener_);
}

bool TcpLine::listen(std::uint16_t port, std::string& error)
{
    closeQuietly(listener_);
    const std::string where = "127.0.0.1:" + std::to_string(port);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A simulator started again at once gets its port back although the last one's
    // connections still linger.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // Reading the bound address back turns port 0 into the port the system chose.
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        error = where + ": " + std::strerror(errno);
        closeQuietly(listener_);
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

std::string TcpLine::address() const { return "127.0.0.1:" + std::to_string(port_); }

TcpLine::Event TcpLine::accept()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // No waiting connection, or no listener at all, gives None.
    if (fd < 0) return Event::None;
    // A second client is closed at once, so the first keeps the line.
    if (client_ >= 0) {
        ::close(fd);
        return Event::Refused;
    }
    // Each reply goes out as the device gives it, not held back to gather more.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    client_ = fd;
    return Event::Connected;
}

TcpLine::Event TcpLine::read(Bytes& in)
{
    if (client_ < 0) return Event::None;
    std::uint8_t buf[1024];
    const ssize_t n = ::read(client_, buf, sizeof buf);
    if (n > 0) {
        in.assign(buf, buf + n);
        return Event::Data;
    }
    // An empty or interrupted read is no end; zero bytes (hangup) or another error closes the
    // client.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Event::None;
    drop();
    return Event::Closed;
}

bool TcpLine::write(const Bytes& bytes)
{
    std::size_t done = 0;
    while (client_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error here instead of SIGPIPE.
        const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    // A full send buffer ends the loop, dropping the unsent tail and returning false.
    return done == bytes.size();
}

void TcpLine::drop() { closeQuietly(client_); }

} // namespace zeltra
