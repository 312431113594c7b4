#include "toolkit/TelnetComPort.h"

#include <cctype>
#include <initializer_list>
#include <utility>

namespace zeltra {
namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPortOption = 44;

// The client's commands; the server answers each with its code + 100 and the value it now uses.
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kServerReply = 100;

std::uint8_t parityCode(char parity)
{
    switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'O': return 2;
    case 'E': return 3;
    case 'M': return 4;
    case 'S': return 5;
    default: return 1;
    }
}

std::string parityName(std::uint8_t code)
{
    switch (code) {
    case 1: return "no parity";
    case 2: return "odd parity";
    case 3: return "even parity";
    case 4: return "mark parity";
    case 5: return "space parity";
    default: return "parity code " + std::to_string(code);
    }
}

std::uint8_t stopCode(int stopBits) { return stopBits == 2 ? 2 : 1; }

std::string stopName(std::uint8_t code)
{
    switch (code) {
    case 1: return "1 stop bit";
    case 2: return "2 stop bits";
    case 3: return "1.5 stop bits";
    default: return "stop size code " + std::to_string(code);
    }
}

void appendEscaped(Bytes& out, std::uint8_t b)
{
    out.push_back(b);
    if (b == kIac) out.push_back(kIac);
}

void appendSetting(Bytes& out, std::uint8_t command, std::initializer_list<std::uint8_t> value)
{
    out.insert(out.end(), {kIac, kSb, kComPortOption, command});
    for (std::uint8_t b : value) appendEscaped(out, b);
    out.insert(out.end(), {kIac, kSe});
}

} // namespace

TelnetComPort::TelnetComPort() : TelnetComPort(Line{}) {}

TelnetComPort::TelnetComPort(Line line) : line_(line) {}

Bytes TelnetComPort::start()
{
    // A new connection starts from nothing, whatever an earlier one agreed.
    *this = TelnetComPort(line_);
    binary_ = {Side::WantYes, Side::WantYes};
    sga_ = {Side::WantYes, Side::WantYes};
    comPortOption_.us = Side::WantYes;

    const auto verb = [](Verb v) { return static_cast<std::uint8_t>(v); };
    Bytes out{kIac, verb(Verb::Will), kBinary,          kIac, verb(Verb::Do), kBinary,
              kIac, verb(Verb::Will), kSuppressGoAhead, kIac, verb(Verb::Do), kSuppressGoAhead,
              kIac, verb(Verb::Will), kComPortOption};
    // Sent at once rather than after the server's DO: a server that refuses the option drops
    // them, and one that accepts has them without another round trip. In the order the option
    // recommends, as some settings are only valid after others.
    const auto baud = static_cast<std::uint32_t>(line_.baud);
    appendSetting(out, kSetBaudRate,
                  {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                   static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)});
    appendSetting(out, kSetDataSize, {static_cast<std::uint8_t>(line_.dataBits)});
    appendSetting(out, kSetParity, {parityCode(line_.parity)});
    appendSetting(out, kSetStopSize, {stopCode(line_.stopBits)});
    return out;
}

// The data goes out as binary from the first byte: the link's frames are binary, and both sides
// agree BINARY at once. In binary mode a CR needs no NUL or LF after it, so only IAC is escaped.
Bytes TelnetComPort::encode(const Bytes& data) const
{
    Bytes out;
    out.reserve(data.size() + data.size() / 16);
    for (std::uint8_t b : data) appendEscaped(out, b);
    return out;
}

Bytes TelnetComPort::decode(const Bytes& received, Bytes& reply)
{
    Bytes data;
    data.reserve(received.size());
    // The byte after an IAC outside a subnegotiation.
    const auto command = [&](std::uint8_t b) {
        switch (b) {
        case kIac:
            data.push_back(kIac);
            parse_ = Parse::Data;
            break;
        case static_cast<std::uint8_t>(Verb::Will):
        case static_cast<std::uint8_t>(Verb::Wont):
        case static_cast<std::uint8_t>(Verb::Do):
        case static_cast<std::uint8_t>(Verb::Dont):
            verb_ = static_cast<Verb>(b);
            parse_ = Parse::Negotiation;
            break;
        case kSb:
            sub_.clear();
            subOverflow_ = false;
            parse_ = Parse::Sub;
            break;
        default:
            // NOP, DATA MARK, BREAK, GO AHEAD, ARE YOU THERE and the like: nothing for a serial
            // line, and none needs an answer.
            parse_ = Parse::Data;
            break;
        }
    };
    for (std::uint8_t b : received) {
        switch (parse_) {
        case Parse::Data:
            // Binary both ways: a CR NUL or CR LF from the server is two of the line's bytes.
            if (b == kIac)
                parse_ = Parse::Iac;
            else
                data.push_back(b);
            break;
        case Parse::Iac: command(b); break;
        case Parse::Negotiation:
            negotiate(verb_, b, reply);
            parse_ = Parse::Data;
            break;
        case Parse::Sub:
            if (b == kIac) {
                parse_ = Parse::SubIac;
            } else if (sub_.size() < MaxSubnegotiation) {
                sub_.push_back(b);
            } else {
                subOverflow_ = true;
            }
            break;
        case Parse::SubIac:
            if (b == kIac) {
                if (sub_.size() < MaxSubnegotiation)
                    sub_.push_back(kIac);
                else
                    subOverflow_ = true;
                parse_ = Parse::Sub;
            } else if (b == kSe) {
                subnegotiation();
                parse_ = Parse::Data;
            } else {
                // A command inside a subnegotiation breaks it off: drop what it held and take
                // the command as it stands.
                sub_.clear();
                command(b);
            }
            break;
        }
    }
    return data;
}

TelnetComPort::Option* TelnetComPort::option(std::uint8_t code)
{
    switch (code) {
    case kBinary: return &binary_;
    case kSuppressGoAhead: return &sga_;
    case kComPortOption: return &comPortOption_;
    default: return nullptr;
    }
}

// Each side of an option answers only a change of state: an acknowledgement of what we asked
// for, or a repeat of what holds, gets no answer, so two ends cannot bounce a command between
// them. Options we do not know stay off: a request to turn one on is refused, every time.
void TelnetComPort::negotiate(Verb verb, std::uint8_t code, Bytes& reply)
{
    const auto send = [&](Verb v) { reply.insert(reply.end(), {kIac, static_cast<std::uint8_t>(v), code}); };
    Option* o = option(code);
    switch (verb) {
    case Verb::Will:
        // The server's COM-PORT-OPTION offer is taken as well: it only means the server may send
        // the option's commands, which we read and ignore, and refusing it could make a server
        // that keeps one state for both sides take the option as turned off.
        if (!o) return send(Verb::Dont);
        if (o->him == Side::No) send(Verb::Do);
        o->him = Side::Yes;
        break;
    case Verb::Wont:
        if (!o) return;
        if (o->him == Side::Yes) send(Verb::Dont);
        o->him = Side::No;
        break;
    case Verb::Do:
        if (!o) return send(Verb::Wont);
        if (o->us == Side::No) send(Verb::Will);
        o->us = Side::Yes;
        if (code == kComPortOption) comPort_ = ComPort::Accepted;
        break;
    case Verb::Dont:
        if (!o) return;
        if (o->us == Side::Yes) send(Verb::Wont);
        if (code == kComPortOption && o->us != Side::No) comPort_ = ComPort::Refused;
        o->us = Side::No;
        break;
    }
}

void TelnetComPort::subnegotiation()
{
    if (subOverflow_ || sub_.size() < 2 || sub_[0] != kComPortOption) return;
    const std::uint8_t* value = sub_.data() + 2;
    const std::size_t size = sub_.size() - 2;
    // A reply of the wrong length is not one: it confirms nothing. Notifications of the line
    // and modem state, flow control and signatures need nothing from us.
    switch (sub_[1]) {
    case kServerReply + kSetBaudRate:
        if (size == 4)
            baudReply_ = std::uint32_t{value[0]} << 24 | std::uint32_t{value[1]} << 16 |
                          std::uint32_t{value[2]} << 8 | std::uint32_t{value[3]};
        break;
    case kServerReply + kSetDataSize:
        if (size == 1) dataReply_ = value[0];
        break;
    case kServerReply + kSetParity:
        if (size == 1) parityReply_ = value[0];
        break;
    case kServerReply + kSetStopSize:
        if (size == 1) stopReply_ = value[0];
        break;
    default: break;
    }
}

bool TelnetComPort::lineConfirmed() const
{
    return baudReply_ == static_cast<std::uint32_t>(line_.baud) && dataReply_ == line_.dataBits &&
           parityReply_ == parityCode(line_.parity) && stopReply_ == stopCode(line_.stopBits);
}

std::string TelnetComPort::refusal() const
{
    std::string why;
    const auto add = [&](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
    if (comPort_ == ComPort::Refused)
        add("the server refused the COM port control option (RFC 2217), so it cannot set its port to " +
            std::to_string(line_.baud) + " baud, " + std::to_string(line_.dataBits) + " data bits, " +
            parityName(parityCode(line_.parity)) + ", " + stopName(stopCode(line_.stopBits)));
    if (baudReply_ && *baudReply_ != static_cast<std::uint32_t>(line_.baud))
        add("the server set " + std::to_string(*baudReply_) + " baud, not " + std::to_string(line_.baud));
    if (dataReply_ && *dataReply_ != line_.dataBits)
        add("the server set " + std::to_string(*dataReply_) + " data bits, not " + std::to_string(line_.dataBits));
    if (parityReply_ && *parityReply_ != parityCode(line_.parity))
        add("the server set " + parityName(*parityReply_) + ", not " + parityName(parityCode(line_.parity)));
    if (stopReply_ && *stopReply_ != stopCode(line_.stopBits))
        add("the server set " + stopName(*stopReply_) + ", not " + stopName(stopCode(line_.stopBits)));
    return why;
}

bool TelnetComPort::binary() const { return binary_.us == Side::Yes && binary_.him == Side::Yes; }

} // namespace zeltra
