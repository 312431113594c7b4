// The block decoder: any reply text under any block number, as the engine hands it over
// (two uppercase hex digits per byte received, of any length), during a connect load and
// during a recall. A load's decode writes controls only: it starts no transaction, and a list
// takes no entry it does not have.
//
// Input: [block][mode][payload...]; mode bit 0: a recall (online) instead of a connect load,
// of the mode (mode >> 1) % 16 + 1.

#include "EditorRig.h"
#include "fuzz_check.h"

#include "params/Codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltra {
namespace {

// The engine's text of the reply 10 <block> <payload>.
std::string replyText(std::uint8_t block, const std::uint8_t* payload, std::size_t n)
{
    Bytes reply{0x10, block};
    reply.insert(reply.end(), payload, payload + n);
    return hexText(reply);
}

} // namespace
} // namespace zeltra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    if (size < 2) return 0;
    static fuzzing::EditorRig rig;
    Form1& f = rig.f;
    // The state the engine decodes in: the load's view is up and EQ edits are not sent.
    if (data[1] & 1) {
        rig.goOnline();
        f.mOption[(data[1] >> 1) % f.mOption.size()].userClick();
    } else {
        f.mnulianji.userClick();
        f.mnutuoji.setEnabled(true);
        f.PendingCommand = 11;
    }
    f.Timer1.setEnabled(false);
    const int code = f.PendingCommand;
    rig.editor.loader.decode(data[0], replyText(data[0], data + 2, size - 2));

    FUZZ_CHECK(f.PendingCommand == code, "decoding a block started a transaction");
    FUZZ_CHECK(!f.Timer1.enabled() && !f.Timer2.enabled() && !f.Timer3.enabled() && !f.Timer4.enabled(),
               "decoding a block started a timer");
    for (const Parameter& p : parameters()) {
        if (!p.list) continue;
        const ListBox& list = p.list(f);
        FUZZ_CHECK(list.selectedIndex() >= -1 && list.selectedIndex() < static_cast<int>(list.items().size()),
                   "a list selects an entry it does not have");
    }
    rig.reset();
    return 0;
}
