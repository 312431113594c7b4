// The link's receive path on virtual time: an editor in a chosen link state takes any byte
// stream, cut into any chunks at any times, and the engine's invariants are checked after
// every step and after every tick of its timers.
//
// Input: an 8-byte header that chooses the state, then steps of [c][d][c & 0x3F bytes]:
// the bytes arrive on the line now or a little later (c's top two bits), then the clock moves
// on d ms, so that chunks can arrive apart, together, or in the middle of a receive.
// c == 0xFF is a line error (the cable pulled) instead of bytes.
//   h0 state: 0 connect clicked, 1 connect load at a block, 2 online with a code, 3 recall
//   h1 the code (index into every code the engine knows), or the mode of a recall
//   h2 the block the load asks for
//   h3 CommandArg, h4 CommandIndex (what the sender builds its frame from)
//   h5 bits 0..3: Timer1..Timer4 running
//   h6 poll count, h7 send count (so that the budget's end is near at hand)

#include "EditorRig.h"
#include "fuzz_check.h"
#include "receive_path_input.h"

#include "form/Form1.h"
#include "link/CodeOwners.h"
#include "link/LoadingView.h"
#include "link/TransactionEngine.h"
#include "params/BlockTable.h"
#include "presets/BulkDownload.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeltra {
namespace {

using namespace receive_path;

// A whole connect load is 81 steps: the bound leaves room for what follows one and keeps a run
// short, since the cost of a run grows with its steps.
constexpr int MaxSteps = 160;

// What a transaction is. The engine keeps no record of one: PendingCommand stays after its
// acknowledgement (a spontaneous ready reply sends it again, by design), so "a code is
// pending" alone says nothing. A transaction is PendingCommand together with the timer that
// serves it, on an open port:
//   - Timer1 polls for PendingCommand (0 too: the command-line tool's probe polls for no code)
//     until the poll budget is spent;
//   - Timer2 and Timer3 send PendingCommand when it is their sender's code, Timer4 when it is
//     71, until the send budget is spent;
//   - the ready reply wakes all three senders at once, and one whose code is not pending
//     stops at its first tick without writing; so between ticks a sender may run with
//     another sender's code, and after any tick of its own it may not.
//   - a block request (code 11) asks for LoadBlock, which must be a block the table has.
// A running timer that is none of these polls or sends for nothing, forever or into a closed port.
class Harness {
public:
    Harness()
    {
        Form1& f = rig.f;
        LinkHooks& hooks = rig.editor.link.hooks();
        hooks.decodeBlock = [this, decode = hooks.decodeBlock](int block, const std::string& rx) {
            if (block >= 0 && block < static_cast<int>(taken_.size())) taken_.set(static_cast<std::size_t>(block));
            decode(block, rx);
        };
        // Built once a run: the frame is made from the controls, which only a block decode changes,
        // and blocks are decoded under code 11 only, never while the bulk frame is pending.
        hooks.bulkFrame = [this, build = hooks.bulkFrame] {
            if (bulkFrame_.empty()) bulkFrame_ = build();
            return bulkFrame_;
        };
        f.Timer1.setTick([this] {
            rig.editor.link.pollTick();
            afterTick(1);
        });
        f.Timer2.setTick([this] {
            rig.editor.link.senderTick(Sender::A);
            afterTick(2);
        });
        f.Timer3.setTick([this] {
            rig.editor.link.senderTick(Sender::B);
            afterTick(3);
        });
        f.Timer4.setTick([this] {
            rig.editor.link.bulkTick();
            afterTick(4);
        });
    }

    void start(const std::uint8_t* header)
    {
        taken_.reset();
        bulkFrame_.clear();
        enterState(header);
    }

    void finish() { rig.reset(); }

    void step(std::uint8_t c, std::size_t n, std::uint8_t delayMs, const std::uint8_t* bytes)
    {
        if (c == LineError)
            rig.f.MSComm1.onError(PortError{PortErrorKind::Other, "fuzz: line error"});
        else
            rig.port.arrive(Bytes(bytes, bytes + n), ArrivalMs[c >> 6]);
        rig.clock.advance(delayMs);
        checkBetweenSteps();
    }

private:
    void enterState(const std::uint8_t* h)
    {
        Form1& f = rig.f;
        const std::vector<int>& codes = knownCodes();
        const int code = codes[h[1] % codes.size()];
        switch (h[0] % 4) {
        case ConnectClicked: // polls for code 1 with 127
            f.mnulianji.userClick();
            break;
        case ConnectLoad: // the connect was acknowledged; the load has taken the blocks before LoadBlock
            f.mnulianji.userClick();
            f.mnutuoji.setEnabled(true);
            f.PendingCommand = 11;
            f.LoadBlock = FirstBlock + h[2] % LastBlock;
            for (int b = FirstBlock; b < f.LoadBlock; ++b) taken_.set(static_cast<std::size_t>(b));
            break;
        case Online: // after a finished load, with the code of the last (or running) edit
            goneOnline();
            f.LoadBlock = LastBlock;
            f.PendingCommand = code;
            if (code == 1) f.CommandArg = 0; // online, code 1 is the disconnect
            if (code == 70) f.SlotText = std::to_string(1 + h[3] % 8);
            if (code == 71) enterLoadingView(f, std::string(ImportCaption));
            break;
        case Recall: // a mode's recall, at a block of 01..25
            goneOnline();
            f.mOption[h[1] % f.mOption.size()].userClick();
            f.LoadBlock = FirstBlock + h[2] % 0x25;
            break;
        }
        if (f.PendingCommand != 1 && f.PendingCommand != 11) {
            f.CommandArg = h[3];
            f.CommandIndex = h[4] % 32;
        }
        f.Timer1.setEnabled(h[5] & 1);
        f.Timer2.setEnabled(h[5] & 2);
        f.Timer3.setEnabled(h[5] & 4);
        f.Timer4.setEnabled(h[5] & 8);
        f.PollCount = h[6] % (TransmissionLimit + 1);
        f.SendCount = h[7] % (TransmissionLimit + 1);
        checkBetweenSteps();
    }

    // As a finished connect leaves the link: every block taken.
    void goneOnline()
    {
        rig.goOnline();
        for (int b = FirstBlock; b <= LastBlock; ++b) taken_.set(static_cast<std::size_t>(b));
    }

    bool owns(Sender which) const { return senderOf(rig.f.PendingCommand) == which; }

    void afterTick(int timer)
    {
        const Form1& f = rig.f;
        switch (timer) {
        case 1:
            if (!f.Timer1.enabled()) return;
            FUZZ_CHECK(f.MSComm1.isOpen(), "Timer1 polls a closed port");
            FUZZ_CHECK(f.PollCount <= TransmissionLimit, "Timer1 polls past its budget");
            return;
        case 2:
        case 3: {
            const Timer& t = timer == 2 ? f.Timer2 : f.Timer3;
            if (!t.enabled()) return;
            FUZZ_CHECK(owns(timer == 2 ? Sender::A : Sender::B), "a sender ticked for another's code and runs on");
            FUZZ_CHECK(!f.TxFrame.empty(), "a sender with no frame to send runs on");
            FUZZ_CHECK(f.SendCount <= TransmissionLimit, "a sender runs past its budget");
            FUZZ_CHECK(f.MSComm1.isOpen(), "a sender writes to a closed port");
            return;
        }
        case 4:
            if (!f.Timer4.enabled()) return;
            FUZZ_CHECK(f.PendingCommand == 71, "Timer4 ticked without code 71 and runs on");
            FUZZ_CHECK(f.SendCount <= TransmissionLimit, "Timer4 runs past its budget");
            FUZZ_CHECK(f.MSComm1.isOpen(), "Timer4 writes to a closed port");
            return;
        }
    }

    void checkBetweenSteps() const
    {
        const Form1& f = rig.f;
        const bool any = f.Timer1.enabled() || f.Timer2.enabled() || f.Timer3.enabled() || f.Timer4.enabled();
        FUZZ_CHECK(!any || f.MSComm1.isOpen(), "a timer runs on a closed port");
        FUZZ_CHECK(!f.Timer1.enabled() || f.PollCount <= TransmissionLimit, "Timer1 runs past its budget");
        FUZZ_CHECK(!(f.Timer2.enabled() && owns(Sender::A)) || f.SendCount <= TransmissionLimit,
                   "Timer2 runs past its budget");
        FUZZ_CHECK(!(f.Timer3.enabled() && owns(Sender::B)) || f.SendCount <= TransmissionLimit,
                   "Timer3 runs past its budget");
        FUZZ_CHECK(!(f.Timer4.enabled() && f.PendingCommand == 71) || f.SendCount <= TransmissionLimit,
                   "Timer4 runs past its budget");
        FUZZ_CHECK(!((f.Timer1.enabled() || f.Timer2.enabled()) && f.PendingCommand == 11) ||
                       findDataBlock(f.LoadBlock) != nullptr,
                   "a block request for a block the table does not have");
        // Every receive matches the text or drops it: a rest would be read as the head of the next reply.
        FUZZ_CHECK(f.RxHex.empty(), "received text outlived its receive");
        if (f.online()) {
            for (int b = FirstBlock; b <= LastBlock; ++b)
                FUZZ_CHECK(taken_.test(static_cast<std::size_t>(b)), "online with a block of the load missing");
        }
    }

    fuzzing::EditorRig rig;
    std::bitset<64> taken_;
    Bytes bulkFrame_;
};

} // namespace
} // namespace zeltra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra::receive_path;
    std::uint8_t header[HeaderSize] = {};
    std::copy_n(data, std::min(size, HeaderSize), header);
    static zeltra::Harness harness;
    harness.start(header);
    std::size_t at = std::min(size, HeaderSize);
    for (int steps = 0; at < size && steps < zeltra::MaxSteps; ++steps) {
        const std::uint8_t c = data[at++];
        const std::uint8_t delay = at < size ? data[at++] : 0;
        const std::size_t n = c == LineError ? 0 : std::min<std::size_t>(c & MaxChunk, size - at);
        harness.step(c, n, delay, data + at);
        at += n;
    }
    harness.finish();
    return 0;
}
