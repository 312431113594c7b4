/*
 * Builds the Linux numbering of COM ports from /dev entry names and answers which device a COM
 * number names. The constructor fixes the four built-in slots and the ordered adapter list once.
 * device() then checks the environment override, the Windows flag, the built-in slots and the
 * adapter list, in that order.
 */
#include "toolkit/ComPortMap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zeltra {

namespace {

// The number after prefix when name is prefix followed by decimal digits only.
std::optional<long> deviceNumber(const std::string& name, const std::string& prefix)
{
    // A bare prefix with no digits, or any other name, gives no number.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string digits = name.substr(prefix.size());
    // At most nine digits, so stol cannot overflow a long.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return std::stol(digits);
}

// The devices named prefix<number>, in numeric order (ttyUSB2 before ttyUSB10).
std::vector<std::string> numbered(const std::vector<std::string>& names, const std::string& prefix)
{
    std::vector<std::pair<long, std::string>> found;
    for (const auto& name : names)
        if (auto number = deviceNumber(name, prefix)) found.emplace_back(*number, name);
    // Pairs sort by number first, so ttyUSB2 (2) comes before ttyUSB10 (10). unique then drops
    // repeated names, while ttyUSB02 and ttyUSB2 both stay, ordered by name.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::string> paths;
    for (const auto& [number, name] : found) paths.push_back("/dev/" + name);
    return paths;
}

} // namespace

ComPortMap::ComPortMap(EnvLookup env, std::vector<std::string> presentDevices)
    : env_(std::move(env))
{
    for (int i = 0; i < builtInPorts; ++i) {
        const std::string name = "ttyS" + std::to_string(i);
        const bool present =
            std::find(presentDevices.begin(), presentDevices.end(), name) != presentDevices.end();
        // An absent port keeps its slot as "", so COM3 stays ttyS2 even when ttyS1 is missing.
        builtIn_.push_back(present ? "/dev/" + name : std::string());
    }
    adapters_ = numbered(presentDevices, "ttyUSB");
    const auto acm = numbered(presentDevices, "ttyACM");
    adapters_.insert(adapters_.end(), acm.begin(), acm.end());
}

ComPortMap::EnvLookup ComPortMap::processEnvironment()
{
    return [](const std::string& name) -> std::optional<std::string> {
        // The variable is read at each call, so one set after construction is still seen.
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::string ComPortMap::device(int n) const
{
    if (n < 1) return {};
    if (env_) {
        // An empty value counts as unset, so "ZELTRA_COM3=" cannot hide a port by accident.
        if (auto path = env_("ZELTRA_COM" + std::to_string(n)); path && !path->empty()) return *path;
    }
    if (systemNumbers_) return n <= highestPort ? "COM" + std::to_string(n) : std::string();
    if (n <= builtInPorts) return builtIn_[static_cast<std::size_t>(n - 1)];
    // COM5 is adapters_[0] and COM7 is adapters_[2]; a thirteenth adapter would lie past COM16 and
    // gets no number.
    const auto adapter = static_cast<std::size_t>(n - builtInPorts - 1);
    if (n <= highestPort && adapter < adapters_.size()) return adapters_[adapter];
    return {};
}

} // namespace zeltra
