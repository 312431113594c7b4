#include "toolkit/ComPortMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace zeltra {
namespace {

ComPortMap::EnvLookup envOf(std::map<std::string, std::string> vars)
{
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ComPortMapTest, MapsEveryNumberOfAMixedSystem)
{
    // /dev in no particular order, with look-alikes that are not serial devices.
    const ComPortMap map(envOf({{"ZELTRA_COM2", "/dev/pts/7"},
                                {"ZELTRA_COM6", "/tmp/sim-link"},
                                {"ZELTRA_COM4", ""},
                                {"ZELTRA_COM11", "rfc2217://[::1]:2217"},
                                {"ZELTRA_COM20", "/dev/pts/9"}}),
                         {"ttyACM1", "ttyUSB10", "tty0", "ttyS1", "ttyS0", "ttyS3", "ttyUSB2",
                          "ttyACM0", "ttyUSB", "ttyUSB1x", "ttyS12", "ttyUSBa", "ttyUSB0", "null"});

    const std::vector<std::pair<int, std::string>> expected = {
        {1, "/dev/ttyS0"},
        {2, "/dev/pts/7"},    // the environment wins over a present built-in port
        {3, ""},              // ttyS2 is not present
        {4, "/dev/ttyS3"},    // an empty override counts as unset
        {5, "/dev/ttyUSB0"},  // adapters: USB in numeric order ...
        {6, "/tmp/sim-link"}, // ... an override takes the number (ttyUSB2 is hidden) ...
        {7, "/dev/ttyUSB10"}, // ... ttyUSB10 after ttyUSB2, not after ttyUSB1 ...
        {8, "/dev/ttyACM0"},  // ... then ACM in numeric order
        {9, "/dev/ttyACM1"},
        {10, ""},
        {11, "rfc2217://[::1]:2217"}, // a network port, as it is
        {16, ""},
        {0, ""},
        {-1, ""},
        {17, ""},
        {20, "/dev/pts/9"},   // an explicit path serves any number
    };
    for (const auto& [n, path] : expected) EXPECT_EQ(map.device(n), path) << "COM" << n;
}

TEST(ComPortMapTest, AdaptersStartAtCom5EvenWithoutBuiltInPorts)
{
    const ComPortMap map({}, {"ttyACM3", "ttyUSB1"});
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(map.device(n), "") << "COM" << n;
    EXPECT_EQ(map.device(5), "/dev/ttyUSB1");
    EXPECT_EQ(map.device(6), "/dev/ttyACM3");
    EXPECT_EQ(map.device(7), "");
}

TEST(ComPortMapTest, SystemMapReadsTheRealEnvironment)
{
#ifdef _WIN32
    EXPECT_EQ(ComPortMap::fromSystem().device(3), "COM3");
    EXPECT_EQ(ComPortMap::fromSystem().device(16), "COM16");
#else
    ::setenv("ZELTRA_COM15", "/dev/pts/zeltra-test", 1);
    EXPECT_EQ(ComPortMap::fromSystem().device(15), "/dev/pts/zeltra-test");
    ::unsetenv("ZELTRA_COM15");
    EXPECT_NE(ComPortMap::fromSystem().device(15), "/dev/pts/zeltra-test");
#endif
}

} // namespace
} // namespace zeltra
