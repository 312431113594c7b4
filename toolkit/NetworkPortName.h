#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// A serial port reached over the network: "tcp://HOST:PORT" carries the line's bytes as they
// are, "rfc2217://HOST:PORT" speaks Telnet with the COM port control option to the server.
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("rfc2217://[::1]:4001").
struct NetworkPortName {
    enum class Scheme { Tcp, Rfc2217 };

    Scheme scheme = Scheme::Tcp;
    std::string host; // an IPv6 address without its brackets
    int port = 0;     // 1..65535

    // Whether the name is meant as a network port at all: it begins with a scheme and "://".
    // Such a name is never a device path, also when parse() refuses it.
    static bool isNetworkName(std::string_view name);

    // The parts of a network port name; nullopt when it is none, with the reason in refusal.
    static std::optional<NetworkPortName> parse(std::string_view name, std::string& refusal);

    // The name in its usual spelling, brackets around an IPv6 address.
    std::string text() const;
};

} // namespace zeltra
