// The Telnet COM port codec: whatever a server sends, cut into reads of any length, after the
// client's start.
//
// Input: [cut][server's bytes...]; cut's low 4 bits: the longest read (0: one byte at a time,
// with empty reads between); its high 2 bits: the line asked for.

#include "fuzz_check.h"

#include "toolkit/TelnetComPort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltra {
namespace {

struct Run {
    Bytes data;
    Bytes reply;
};

Run feed(TelnetComPort& telnet, const std::uint8_t* in, std::size_t size, unsigned longest, std::uint8_t seed)
{
    Run out;
    std::size_t at = 0;
    std::uint8_t r = seed;
    while (at < size) {
        r = static_cast<std::uint8_t>(r * 197 + 41); // every value once per 256 steps
        const std::size_t n = std::min<std::size_t>(longest == 0 ? r % 2 : r % (longest + 1), size - at);
        const Bytes data = telnet.decode(Bytes(in + at, in + at + n), out.reply);
        out.data.insert(out.data.end(), data.begin(), data.end());
        at += n;
    }
    return out;
}

} // namespace
} // namespace zeltra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    if (size < 1) return 0;
    static const TelnetComPort::Line lines[] = {{}, {9600, 7, 'E', 2}, {65535, 8, 'S', 1}, {115200, 5, 'M', 1}};
    const TelnetComPort::Line line = lines[data[0] >> 6];
    const std::uint8_t* stream = data + 1;
    const std::size_t n = size - 1;

    TelnetComPort whole(line);
    whole.start();
    Run all;
    all.data = whole.decode(Bytes(stream, stream + n), all.reply);

    TelnetComPort cut(line);
    cut.start();
    const Run pieces = feed(cut, stream, n, data[0] & 0x0F, data[0]);

    FUZZ_CHECK(pieces.data == all.data, "reads cut otherwise gave other line bytes");
    FUZZ_CHECK(pieces.reply == all.reply, "reads cut otherwise gave other answers");
    FUZZ_CHECK(cut.comPortState() == whole.comPortState() && cut.lineConfirmed() == whole.lineConfirmed() &&
                   cut.refusal() == whole.refusal() && cut.binary() == whole.binary(),
               "reads cut otherwise left another state");
    // Every line byte and every answer costs the server at least one byte of its own (an
    // answer of three costs a command of three), so answers cannot run away.
    FUZZ_CHECK(all.data.size() <= n, "more line bytes than were received");
    FUZZ_CHECK(all.reply.size() <= n, "more answer than was received");
    FUZZ_CHECK(all.reply.size() % 3 == 0, "an answer that is not whole commands");

    const std::string refusal = whole.refusal();
    if (whole.comPortState() == TelnetComPort::ComPort::Refused)
        FUZZ_CHECK(!refusal.empty(), "the option refused without a word why");
    if (whole.lineConfirmed() && whole.comPortState() != TelnetComPort::ComPort::Refused)
        FUZZ_CHECK(refusal.empty(), "a refusal of a line that is as asked");

    // The line bytes go back out so that a fresh client reads them as they were, answering nothing.
    TelnetComPort echo(line);
    echo.start();
    Bytes none;
    FUZZ_CHECK(echo.decode(echo.encode(all.data), none) == all.data, "line bytes changed on a round trip");
    FUZZ_CHECK(none.empty() && echo.comPortState() == TelnetComPort::ComPort::Pending,
               "line bytes were taken as commands");
    return 0;
}
