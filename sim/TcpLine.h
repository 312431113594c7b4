#pragma once

#include "toolkit/SerialPort.h"

#include <cstdint>
#include <string>

namespace zeltra {

// The simulated line on a loopback TCP port, beside its pseudo-terminal: the bytes on the
// connection are the line's bytes (raw, nothing added), and one client at a time, as a cable
// has one host at its end. The descriptors are non-blocking; the caller waits on them.
class TcpLine {
public:
    TcpLine() = default;
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Listens on 127.0.0.1:port; 0 takes a free port, which port() then tells. False, with the
    // system's reason in `error`, when it cannot.
    bool listen(std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }
    // The descriptors to wait on for reading; -1 for the client while there is none.
    int listener() const { return listener_; }
    int client() const { return client_; }
    bool connected() const { return client_ >= 0; }
    // "127.0.0.1:PORT" of the listener.
    std::string address() const;

    enum class Event {
        None,      // nothing happened
        Connected, // a client came
        Refused,   // a connection came while a client was connected, and was closed at once
        Data,      // the client sent bytes
        Closed,    // the client hung up or its connection failed; it is gone
    };
    // Takes a connection that is waiting.
    Event accept();
    // Reads what the client sent, into `in`.
    Event read(Bytes& in);
    // Sends what the connection takes now; what it does not is lost, as on a line nobody reads.
    // False when something was lost.
    bool write(const Bytes& bytes);
    // Ends the client's connection.
    void drop();

private:
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace zeltra
