#include "LinkFixture.h"

namespace zeltra::testing {
namespace {

// Replies to a resent block request can reach one read together. Whole equal copies are the
// block; a copy that lost a byte on the line, followed by the next copy, is at least as long as a
// whole block while its fields are shifted, so a read that holds a block beside other bytes is
// noise and the request goes on. (A damaged copy and other bytes that add up to exactly one
// block's length cannot be told from a block: the protocol has no check for that.)
struct BlockReadTest : LinkFixture {};

TEST_F(BlockReadTest, ABlockIsTakenOnlyFromAReadOfWholeEqualCopies)
{
    const std::string block = "1009557F0000007F"; // block 0x09 as the device sends it: 8 bytes
    const std::string lostByte = "1009557F00007F"; // the same reply with a byte lost
    const std::string lostTwo = "1009557F007F";
    const struct {
        std::string read;
        bool taken;
    } cases[] = {
        {block, true},
        {block + block, true},
        {block + block + block, true},
        {lostByte + block, false},               // 7 bytes and a copy
        {lostTwo + block, false},
        {block + "5A79", false},
        {block + lostByte, false},
        {block + "1008557F0000007F", false},     // another block's bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        if (!port.isOpen()) beOnline();
        form.PendingCommand = 11;
        form.LoadBlock = 9;
        form.Timer2.setEnabled(true);
        port.arrive(hexBytes(c.read));
        clock.wait(1);
        port.onReceive();
        EXPECT_EQ(form.LoadBlock, c.taken ? 0x0A : 9);
        EXPECT_EQ(form.Timer2.enabled(), !c.taken) << "the request goes on unless the block was taken";
        EXPECT_TRUE(form.RxHex.empty());
        form.Timer1.setEnabled(false);
        form.Timer2.setEnabled(false);
    }
}

} // namespace
} // namespace zeltra::testing
