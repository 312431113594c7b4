#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeltra {

// Which serial device stands behind a COM number. The port list offers COM1..COM16 and the
// start-up scan tries COM8 down to COM1. ZELTRA_COM<n>=<path> in the environment wins (a
// simulator's pseudo-terminal, say); otherwise on Windows COMn is the system's own port of that
// name, and on Linux the numbers are ours to give out:
//   - COM1..COM4 are the built-in ports /dev/ttyS0..3;
//   - COM5..COM16 are the USB adapters present, ttyUSB* then ttyACM*, each in numeric order,
//     so that the scan meets an adapter before a built-in port.
// A number with no device maps to "" and its open fails with "no such device".
class ComPortMap {
public:
    // The value of an environment variable; nullopt when it is not set.
    using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

    static constexpr int builtInPorts = 4;  // COM1..COM4
    static constexpr int highestPort = 16;  // COM16

    // presentDevices: entry names of /dev ("ttyS0", "ttyUSB3", ...); others are ignored.
    ComPortMap(EnvLookup env, std::vector<std::string> presentDevices);

    // The real environment and, on Linux, the devices now in /dev.
    static ComPortMap fromSystem();
    // The environment of this process.
    static EnvLookup processEnvironment();

    std::string device(int n) const;

private:
    EnvLookup env_;
    std::vector<std::string> builtIn_;  // "/dev/ttyS0".."/dev/ttyS3", "" where absent
    std::vector<std::string> adapters_; // in COM5, COM6, ... order
    bool systemNumbers_ = false; // Windows: COMn is the system's "COMn"
};

} // namespace zeltra
