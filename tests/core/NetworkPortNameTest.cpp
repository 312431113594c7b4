#include "toolkit/NetworkPortName.h"

#include <gtest/gtest.h>

namespace zeltra {
namespace {

using Scheme = NetworkPortName::Scheme;

TEST(NetworkPortNameTest, ReadsTheSchemeHostAndPort)
{
    // text is the expected canonical spelling; nullptr means text() must give back the name
    // unchanged.
    struct Case {
        const char* name;
        Scheme scheme;
        const char* host;
        int port;
        const char* text;
    };
    // The scheme is matched in any case and written back in lower case. An IPv6 host loses its
    // brackets in host but keeps them in text(). A port with leading zeros, 00080, reads as 80 and
    // is written without them.
    const Case good[] = {
        {"tcp://127.0.0.1:4001", Scheme::Tcp, "127.0.0.1", 4001, "tcp://127.0.0.1:4001"},
        {"rfc2217://room-7.venue.lan:2217", Scheme::Rfc2217, "room-7.venue.lan", 2217, nullptr},
        {"TCP://Host_1:1", Scheme::Tcp, "Host_1", 1, "tcp://Host_1:1"},
        {"RFC2217://localhost:65535", Scheme::Rfc2217, "localhost", 65535, "rfc2217://localhost:65535"},
        {"tcp://[::1]:4001", Scheme::Tcp, "::1", 4001, "tcp://[::1]:4001"},
        {"rfc2217://[fe80::2:3%eth0]:7000", Scheme::Rfc2217, "fe80::2:3%eth0", 7000, nullptr},
        {"tcp://[::ffff:192.0.2.1]:80", Scheme::Tcp, "::ffff:192.0.2.1", 80, nullptr},
        {"tcp://10.0.0.2:00080", Scheme::Tcp, "10.0.0.2", 80, "tcp://10.0.0.2:80"},
    };
    for (const Case& c : good) {
        // Starting from a non-empty text shows that a successful parse empties the refusal rather
        // than leaving it as it was.
        std::string refusal = "left over";
        const auto parsed = NetworkPortName::parse(c.name, refusal);
        ASSERT_TRUE(parsed) << c.name << ": " << refusal;
        EXPECT_EQ(refusal, "") << c.name;
        EXPECT_EQ(parsed->scheme, c.scheme) << c.name;
        EXPECT_EQ(parsed->host, c.host) << c.name;
        EXPECT_EQ(parsed->port, c.port) << c.name;
        EXPECT_EQ(parsed->text(), c.text ? c.text : c.name) << c.name;
        EXPECT_TRUE(NetworkPortName::isNetworkName(c.name)) << c.name;
    }
}

TEST(NetworkPortNameTest, RefusesBadFormsWithTheReason)
{
    const std::pair<const char*, const char*> bad[] = {
        {"udp://127.0.0.1:4001", "unknown kind of port \"udp://\""},
        {"telnet://host:23", "unknown kind of port \"telnet://\""},
        {"tcp://", "no host and port after \"tcp://\""},
        {"tcp://host", "no port after the host"},
        {"tcp://:4001", "no host before the port"},
        {"tcp://host:", "the port \"\" is not"},
        {"tcp://host:0", "the port \"0\" is not"},
        {"tcp://host:65536", "the port \"65536\" is not"},
        {"tcp://host:123456", "the port \"123456\" is not"},
        {"tcp://host:40x1", "the port \"40x1\" is not"},
        {"tcp://host:4001/room", "the port \"4001/room\" is not"},
        {"tcp://host:-1", "the port \"-1\" is not"},
        {"tcp://::1:4001", "an IPv6 address goes in brackets: tcp://[ADDRESS]:PORT"},
        {"tcp://[::1:4001", "the bracket before the IPv6 address \"[::1:4001\" is not closed"},
        {"tcp://[::1]4001", "a colon and the port must follow the IPv6 address, not \"4001\""},
        {"tcp://[::1]", "no port after the host"},
        {"tcp://[host]:4001", "\"host\" between the brackets is no IPv6 address"},
        {"tcp://[]:4001", "\"\" between the brackets is no IPv6 address"},
        {"tcp://user@host:4001", "the host \"user@host\" holds a character"},
        {"tcp://ho st:4001", "the host \"ho st\" holds a character"},
        {"tcp://房间:4001", "the host \"房间\" holds a character"},
        {"/dev/ttyUSB0", "\"/dev/ttyUSB0\" is no network port"},
    };
    for (const auto& [name, reason] : bad) {
        std::string refusal;
        EXPECT_FALSE(NetworkPortName::parse(name, refusal)) << name;
        // rfind from position 0 can only match at the start, so this checks that the refusal
        // begins with the expected reason; the refusal may go on past the part given here.
        EXPECT_EQ(refusal.rfind(reason, 0), 0u) << name << ": " << refusal;
    }
}

TEST(NetworkPortNameTest, TellsNetworkNamesFromDevicePaths)
{
    // Refused forms are still meant as network ports: they must not become device paths.
    for (const char* network : {"tcp://host:1", "udp://x", "rfc2217://", "x-y+z.1://a"})
        EXPECT_TRUE(NetworkPortName::isNetworkName(network)) << network;
    for (const char* local : {"/dev/ttyUSB0", "COM8", "ttyS0", "sim.tty", "./tcp://x", "C://folder", "1tcp://x",
                              "://host:1", "tcp:/host:1", "tcp:host:1", "dir/tcp://x", ""})
        EXPECT_FALSE(NetworkPortName::isNetworkName(local)) << local;
}

} // namespace
} // namespace zeltra
