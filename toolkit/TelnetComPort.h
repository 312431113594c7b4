#pragma once

#include "toolkit/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zeltra {

// The client's half of a Telnet connection to a serial device server with the COM port control
// option: a byte-stream codec, no sockets. The socket port feeds it what arrives, writes what it
// returns, and learns from it whether the server's port runs as asked.
class TelnetComPort {
public:
    struct Line {
        int baud = 38400;
        int dataBits = 8;
        char parity = 'N'; // N, O, E, M or S
        int stopBits = 1;  // 1 or 2
    };
    enum class ComPort { Pending, Accepted, Refused };

    // Longest subnegotiation kept; a longer one is read to its end and dropped, so that a server
    // that never ends one costs no memory.
    static constexpr std::size_t MaxSubnegotiation = 256;

    // Two constructors where one with `Line line = {}` would do: a nested struct's member
    // initializers cannot serve a default argument inside the class that encloses it.
    TelnetComPort();
    explicit TelnetComPort(Line line);

    // What the client sends right after the connection is made: its offers and requests
    // (WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD, WILL COM-PORT-OPTION) and the line settings.
    Bytes start();
    // Line bytes the link writes -> bytes for the socket (IAC doubled).
    Bytes encode(const Bytes& data) const;
    // Bytes from the socket, in any split -> the line's bytes; the answers the server's option
    // negotiation needs are appended to `reply` for the caller to send.
    Bytes decode(const Bytes& received, Bytes& reply);

    ComPort comPortState() const { return comPort_; }
    // Every setting got its server reply, and each reply holds the value asked for.
    bool lineConfirmed() const;
    // In English, why the line is not as asked: the server refused the option, or answered
    // another value. "" while nothing is wrong (also while replies are still due).
    std::string refusal() const;
    // Whether both directions agreed to binary transmission.
    bool binary() const;

private:
    enum class Verb : std::uint8_t { Will = 251, Wont = 252, Do = 253, Dont = 254 };
    // RFC 1143's states, for one side of one option; only the ones a client that never turns an
    // option off itself can reach.
    enum class Side : std::uint8_t { No, WantYes, Yes };
    struct Option {
        Side us = Side::No;  // we perform it (WILL/WONT from us, DO/DONT from the server)
        Side him = Side::No; // the server performs it (WILL/WONT from the server, DO/DONT from us)
    };
    enum class Parse : std::uint8_t { Data, Iac, Negotiation, Sub, SubIac };

    Option* option(std::uint8_t code);
    void negotiate(Verb verb, std::uint8_t code, Bytes& reply);
    void subnegotiation();

    Line line_;
    Option binary_, sga_, comPortOption_;
    ComPort comPort_ = ComPort::Pending;

    Parse parse_ = Parse::Data;
    Verb verb_ = Verb::Will;
    Bytes sub_;
    bool subOverflow_ = false;

    // The server's answers to the settings, as it sent them (wire codes); nullopt: none yet.
    std::optional<std::uint32_t> baudReply_;
    std::optional<std::uint8_t> dataReply_, parityReply_, stopReply_;
};

} // namespace zeltra
