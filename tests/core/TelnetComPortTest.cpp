#include "toolkit/TelnetComPort.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zeltra {
namespace {

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249, NOP = 241,
                       SE = 240;
constexpr std::uint8_t BINARY = 0, ECHO = 1, SGA = 3, LINEMODE = 34, COMPORT = 44;

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A COM port option subnegotiation as it goes on the wire (the caller escapes the value).
Bytes sub(std::initializer_list<std::uint8_t> body) { return cat({{IAC, SB, COMPORT}, Bytes(body), {IAC, SE}}); }

// The server's replies to the four settings, with their values as sent on the wire.
Bytes settingReplies(Bytes baud, std::uint8_t data, std::uint8_t parity, std::uint8_t stop)
{
    Bytes baudReply = cat({{IAC, SB, COMPORT, 101}, baud, {IAC, SE}});
    return cat({baudReply, sub({102, data}), sub({103, parity}), sub({104, stop})});
}

const Bytes kBaud38400{0x00, 0x00, 0x96, 0x00};

// A device server's answer to start(): offers of its own among the acknowledgements (echo and
// linemode, which a serial line has no use for), the four settings confirmed, notifications
// (one with an escaped FF), commands with no meaning for a serial line, and line data holding
// an escaped FF and CR NUL / CR LF pairs that must come through untouched.
const Bytes kServerAnswer =
    cat({{IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, COMPORT, IAC, DO, BINARY, IAC, WILL, BINARY},
         {IAC, DO, SGA, IAC, DO, LINEMODE},
         sub({101, 0x00, 0x00, 0x96, 0x00}),
         {0x35, 0x82},
         sub({102, 8}), sub({103, 1}), sub({104, 1}),
         sub({107, 0x30}), sub({106, IAC, IAC}),
         {IAC, NOP, 0x10, IAC, IAC, 0x0D, 0x00, 0x0D, 0x0A, IAC, GA, 0x07}});
const Bytes kAnswerData{0x35, 0x82, 0x10, 0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0x07};
const Bytes kAnswerReply{IAC, DONT, ECHO, IAC, WONT, LINEMODE};

struct Decoded {
    Bytes data;
    Bytes reply;
};

Decoded feed(TelnetComPort& telnet, const std::vector<Bytes>& reads)
{
    Decoded out;
    for (const Bytes& r : reads) {
        const Bytes data = telnet.decode(r, out.reply);
        out.data.insert(out.data.end(), data.begin(), data.end());
    }
    return out;
}

TEST(TelnetComPortTest, StartOffersTheOptionsAndSetsTheLine)
{
    const Bytes offers{IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, COMPORT};
    struct Case {
        TelnetComPort::Line line;
        Bytes settings;
    };
    const Case cases[] = {
        {{}, cat({sub({1, 0x00, 0x00, 0x96, 0x00}), sub({2, 8}), sub({3, 1}), sub({4, 1})})},
        {{9600, 7, 'e', 2}, cat({sub({1, 0x00, 0x00, 0x25, 0x80}), sub({2, 7}), sub({3, 3}), sub({4, 2})})},
        // FF inside a value is doubled like FF in data.
        {{65535, 8, 'S', 1}, cat({sub({1, 0x00, 0x00, IAC, IAC, IAC, IAC}), sub({2, 8}), sub({3, 5}), sub({4, 1})})},
    };
    for (const Case& c : cases) {
        TelnetComPort telnet(c.line);
        EXPECT_EQ(telnet.start(), cat({offers, c.settings})) << c.line.baud;
        EXPECT_EQ(telnet.comPortState(), TelnetComPort::ComPort::Pending);
        EXPECT_FALSE(telnet.lineConfirmed());
        EXPECT_EQ(telnet.refusal(), "");
    }
}

TEST(TelnetComPortTest, FfInDataIsDoubledOnTheWayOutAndSingleOnTheWayIn)
{
    struct Case {
        Bytes data;
        Bytes wire;
    };
    const Case cases[] = {
        {{}, {}},
        {{0x35, 0x82}, {0x35, 0x82}},
        {{0xFF}, {IAC, IAC}},
        {{0x10, 0xFF, 0xFF, 0x0D, 0x00, 0xFF}, {0x10, IAC, IAC, IAC, IAC, 0x0D, 0x00, IAC, IAC}},
    };
    for (const Case& c : cases) {
        TelnetComPort telnet;
        telnet.start();
        EXPECT_EQ(telnet.encode(c.data), c.wire);
        // Byte by byte, so that an IAC IAC pair is split too.
        std::vector<Bytes> reads;
        for (std::uint8_t b : c.wire) reads.push_back({b});
        const Decoded in = feed(telnet, reads);
        EXPECT_EQ(in.data, c.data);
        EXPECT_EQ(in.reply, Bytes{});
    }
}

TEST(TelnetComPortTest, ServerAnswerSplitAnywhereGivesTheSameDataAndReplies)
{
    TelnetComPort whole;
    whole.start();
    const Decoded expected = feed(whole, {kServerAnswer});
    EXPECT_EQ(expected.data, kAnswerData);
    EXPECT_EQ(expected.reply, kAnswerReply);
    EXPECT_EQ(whole.comPortState(), TelnetComPort::ComPort::Accepted);
    EXPECT_TRUE(whole.lineConfirmed());
    EXPECT_TRUE(whole.binary());
    EXPECT_EQ(whole.refusal(), "");

    // Every way of cutting the answer into three reads (two cuts, empty reads included).
    const std::size_t n = kServerAnswer.size();
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = i; j <= n; ++j) {
            const auto at = [&](std::size_t from, std::size_t to) {
                return Bytes(kServerAnswer.begin() + static_cast<std::ptrdiff_t>(from),
                             kServerAnswer.begin() + static_cast<std::ptrdiff_t>(to));
            };
            TelnetComPort telnet;
            telnet.start();
            const Decoded got = feed(telnet, {at(0, i), at(i, j), at(j, n)});
            ASSERT_EQ(got.data, kAnswerData) << "cut at " << i << " and " << j;
            ASSERT_EQ(got.reply, kAnswerReply) << "cut at " << i << " and " << j;
            ASSERT_TRUE(telnet.lineConfirmed()) << "cut at " << i << " and " << j;
            ASSERT_EQ(telnet.comPortState(), TelnetComPort::ComPort::Accepted);
        }
    }
    TelnetComPort byteByByte;
    byteByByte.start();
    std::vector<Bytes> reads;
    for (std::uint8_t b : kServerAnswer) reads.push_back({b});
    const Decoded got = feed(byteByByte, reads);
    EXPECT_EQ(got.data, kAnswerData);
    EXPECT_EQ(got.reply, kAnswerReply);
    EXPECT_TRUE(byteByByte.lineConfirmed());
}

TEST(TelnetComPortTest, ServerAnswersThatLeaveTheLineOtherThanAskedSaySo)
{
    using ComPort = TelnetComPort::ComPort;
    const Bytes accept{IAC, DO, COMPORT};
    struct Case {
        const char* what;
        Bytes answer;
        ComPort state;
        bool confirmed;
        std::vector<std::string> refusalSays; // empty: refusal() is ""
    };
    const Case cases[] = {
        {"option refused", {IAC, DONT, COMPORT}, ComPort::Refused, false, {"refused the COM port control option", "38400"}},
        {"another baud", cat({accept, settingReplies({0x00, 0x00, 0x25, 0x80}, 8, 1, 1)}), ComPort::Accepted, false,
         {"9600 baud, not 38400"}},
        {"another framing", cat({accept, settingReplies(kBaud38400, 7, 3, 2)}), ComPort::Accepted, false,
         {"7 data bits, not 8", "even parity, not no parity", "2 stop bits, not 1 stop bit"}},
        {"a baud with an escaped FF", cat({accept, settingReplies({0x00, 0x00, IAC, IAC, IAC, IAC}, 8, 1, 1)}),
         ComPort::Accepted, false, {"65535 baud"}},
        // A reply of the wrong length confirms nothing, and is no refusal either.
        {"short baud reply", cat({accept, settingReplies({0x00, 0x96, 0x00}, 8, 1, 1)}), ComPort::Accepted, false, {}},
        {"replies before the DO", settingReplies(kBaud38400, 8, 1, 1), ComPort::Pending, true, {}},
        {"accepted, then withdrawn", cat({accept, settingReplies(kBaud38400, 8, 1, 1), {IAC, DONT, COMPORT}}),
         ComPort::Refused, true, {"refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetComPort telnet;
        telnet.start();
        feed(telnet, {c.answer});
        EXPECT_EQ(telnet.comPortState(), c.state);
        EXPECT_EQ(telnet.lineConfirmed(), c.confirmed);
        const std::string refusal = telnet.refusal();
        if (c.refusalSays.empty()) {
            EXPECT_EQ(refusal, "");
        }
        for (const std::string& part : c.refusalSays)
            EXPECT_NE(refusal.find(part), std::string::npos) << "\"" << refusal << "\" lacks \"" << part << "\"";
        // A new connection forgets what the last one was told.
        telnet.start();
        EXPECT_EQ(telnet.comPortState(), ComPort::Pending);
        EXPECT_EQ(telnet.refusal(), "");
    }
}

// The negotiation commands in what the client sent, subnegotiations skipped.
std::vector<std::pair<std::uint8_t, std::uint8_t>> negotiations(const Bytes& sent)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        if (sent[i] != IAC) continue;
        if (sent[i + 1] == SB) {
            while (i + 1 < sent.size() && !(sent[i] == IAC && sent[i + 1] == SE)) ++i;
        } else if (sent[i + 1] >= WILL && i + 2 < sent.size()) {
            out.emplace_back(sent[i + 1], sent[i + 2]);
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

TEST(TelnetComPortTest, NegotiationSettlesAgainstAServerThatAnswersEverything)
{
    // A server that agrees to each command it reads, acknowledgements included, and offers
    // echo and linemode: with a client that answered acknowledgements too, the two would
    // bounce commands forever.
    const auto agreeTo = [](const Bytes& sent) {
        Bytes out;
        for (const auto& [verb, option] : negotiations(sent)) {
            const std::uint8_t answer = verb == WILL ? DO : verb == DO ? WILL : verb == WONT ? DONT : WONT;
            out.insert(out.end(), {IAC, answer, option});
        }
        return out;
    };
    TelnetComPort telnet;
    Bytes toServer = telnet.start();
    Bytes toClient = cat({{IAC, WILL, ECHO, IAC, DO, LINEMODE}, agreeTo(toServer)});
    int rounds = 0;
    while (!toClient.empty() && rounds < 10) {
        toServer.clear();
        EXPECT_EQ(telnet.decode(toClient, toServer), Bytes{});
        toClient = agreeTo(toServer);
        ++rounds;
    }
    EXPECT_LE(rounds, 2) << "the client kept answering";
    EXPECT_EQ(telnet.comPortState(), TelnetComPort::ComPort::Accepted);
    EXPECT_TRUE(telnet.binary());

    // Once settled, a repeat changes nothing and is not answered; a change of mind is answered
    // once; an option we do not know is refused each time it is asked for.
    struct Step {
        Bytes in;
        Bytes reply;
    };
    const Step steps[] = {
        {{IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, COMPORT}, {}},
        {{IAC, DONT, BINARY, IAC, DONT, BINARY}, {IAC, WONT, BINARY}},
        {{IAC, DO, BINARY, IAC, DO, BINARY}, {IAC, WILL, BINARY}},
        {{IAC, WONT, SGA, IAC, WONT, SGA, IAC, WILL, SGA}, {IAC, DONT, SGA, IAC, DO, SGA}},
        {{IAC, DO, ECHO, IAC, DO, ECHO, IAC, WONT, ECHO, IAC, DONT, ECHO}, {IAC, WONT, ECHO, IAC, WONT, ECHO}},
    };
    for (const Step& s : steps) {
        Bytes reply;
        EXPECT_EQ(telnet.decode(s.in, reply), Bytes{});
        EXPECT_EQ(reply, s.reply);
    }
}

TEST(TelnetComPortTest, BrokenSubnegotiationsCostNothingAndLoseNoData)
{
    struct Case {
        const char* what;
        Bytes in;
        Bytes data;
        Bytes reply;
    };
    Bytes endless{IAC, SB, COMPORT, 101, 0x00, 0x00, 0x96, 0x00};
    endless.insert(endless.end(), 100000, 0x41);
    const Case cases[] = {
        {"over-long, then data", cat({endless, {IAC, SE, 0x35, 0x82}}), {0x35, 0x82}, {}},
        {"broken off by a command", {IAC, SB, COMPORT, 101, 0x00, IAC, WILL, ECHO, 0x07}, {0x07}, {IAC, DONT, ECHO}},
        {"of an option never negotiated", {IAC, SB, LINEMODE, 1, IAC, IAC, IAC, SE, 0x07}, {0x07}, {}},
        {"empty, and a stray end", {IAC, SB, IAC, SE, IAC, SE, 0x07}, {0x07}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetComPort telnet;
        telnet.start();
        const Decoded got = feed(telnet, {c.in});
        EXPECT_EQ(got.data, c.data);
        EXPECT_EQ(got.reply, c.reply);
        EXPECT_FALSE(telnet.lineConfirmed());
        EXPECT_EQ(telnet.refusal(), "");
    }
}

} // namespace
} // namespace zeltra
