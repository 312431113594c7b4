/*
 * Checks a port name as scheme "://" host ":" port, each failed step writing its own English
 * message into refusal that quotes the bad part and, where the form is at fault, the accepted
 * forms. isNetworkName() only looks for a scheme before the separator, so parse() can refuse names
 * it accepts. text() builds the name back from the parts, with a lower-case scheme and brackets
 * restored.
 */
#include "toolkit/NetworkPortName.h"

#include <algorithm>

namespace zeltra {

namespace {

constexpr std::string_view Separator = "://";
constexpr const char* Forms = "a network port is tcp://HOST:PORT or rfc2217://HOST:PORT";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// ASCII-only lowering that uses no locale.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// A URL's scheme: a letter, then letters, digits, '+', '-' and '.'. One letter alone is a
// Windows drive ("C://folder"), not a scheme.
bool isScheme(std::string_view text)
{
    if (text.size() < 2 || !isAsciiLetter(text.front())) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

bool isHostName(std::string_view host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_';
    });
}

// The address between the brackets: hex digits and colons, a dotted IPv4 tail, and a zone
// ("fe80::1%eth0") after a percent sign.
bool isIpv6Address(std::string_view address)
{
    const std::size_t percent = address.find('%');
    const std::string_view digits = address.substr(0, percent);
    if (std::count(digits.begin(), digits.end(), ':') < 2) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return isHexDigit(c) || c == ':' || c == '.'; }))
        return false;
    if (percent == std::string_view::npos) return true;
    return isHostName(address.substr(percent + 1));
}

std::optional<int> portNumber(std::string_view text)
{
    // Five digits at most keeps the sum within int; leading zeros are accepted, so "00080" is port
    // 80, while "0" fails the range check.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
    int n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    if (n < 1 || n > 65535) return std::nullopt;
    return n;
}

std::string quoted(std::string_view text)
{
    std::string out(1, '"');
    out.append(text);
    out.push_back('"');
    return out;
}

} // namespace

bool NetworkPortName::isNetworkName(std::string_view name)
{
    const std::size_t at = name.find(Separator);
    return at != std::string_view::npos && isScheme(name.substr(0, at));
}

std::optional<NetworkPortName> NetworkPortName::parse(std::string_view name, std::string& refusal)
{
    // Cleared first, so refusal is empty after a success.
    refusal.clear();
    if (!isNetworkName(name)) {
        refusal = quoted(name) + " is no network port: " + Forms;
        return std::nullopt;
    }
    const std::size_t at = name.find(Separator);
    const std::string scheme = lower(name.substr(0, at));
    NetworkPortName parsed;
    if (scheme == "tcp") {
        parsed.scheme = Scheme::Tcp;
    } else if (scheme == "rfc2217") {
        parsed.scheme = Scheme::Rfc2217;
    } else {
        refusal = "unknown kind of port " + quoted(name.substr(0, at + Separator.size())) + ": " + Forms;
        return std::nullopt;
    }

    const std::string_view rest = name.substr(at + Separator.size());
    if (rest.empty()) {
        refusal = "no host and port after " + quoted(name) + ": " + Forms;
        return std::nullopt;
    }
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    // A bracketed host runs to the first ']'; what follows must be empty or a colon and the port,
    // so "[::1]" alone reaches the missing-port refusal below.
    if (rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            refusal = "the bracket before the IPv6 address " + quoted(rest) + " is not closed";
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        if (!isIpv6Address(host)) {
            refusal = quoted(host) + " between the brackets is no IPv6 address";
            return std::nullopt;
        }
        const std::string_view after = rest.substr(close + 1);
        hasPort = !after.empty() && after.front() == ':';
        if (!after.empty() && !hasPort) {
            refusal = "a colon and the port must follow the IPv6 address, not " + quoted(after);
            return std::nullopt;
        }
        if (hasPort) port = after.substr(1);
    } else {
        // The last colon splits host from port: "host:80" gives "host" and "80"; with no colon the
        // whole rest is the host and hasPort stays false. An unbracketed "::1:80" leaves colons in
        // the host and is refused.
        const std::size_t colon = rest.rfind(':');
        hasPort = colon != std::string_view::npos;
        host = rest.substr(0, colon);
        if (hasPort) port = rest.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            refusal = "an IPv6 address goes in brackets: " + scheme + "://[ADDRESS]:PORT";
            return std::nullopt;
        }
        if (host.empty()) {
            refusal = "no host before the port: " + std::string(Forms);
            return std::nullopt;
        }
        if (!isHostName(host)) {
            refusal = "the host " + quoted(host) + " holds a character no host name or address holds";
            return std::nullopt;
        }
    }
    if (!hasPort) {
        refusal = "no port after the host: " + std::string(Forms);
        return std::nullopt;
    }
    // portNumber() also refuses an empty port, as in "host:".
    const std::optional<int> number = portNumber(port);
    if (!number) {
        refusal = "the port " + quoted(port) + " is not a number from 1 to 65535";
        return std::nullopt;
    }
    parsed.host = std::string(host);
    parsed.port = *number;
    return parsed;
}

std::string NetworkPortName::text() const
{
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(scheme == Scheme::Rfc2217 ? "rfc2217" : "tcp") + "://" + shownHost + ":" + std::to_string(port);
}

} // namespace zeltra
