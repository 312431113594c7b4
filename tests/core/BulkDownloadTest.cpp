/*
 * Tests the bulk download that follows a file import: each 50 ms tick writes one frame rebuilt
 * from the controls, until the device sends BulkAck, 101 frames go unanswered, or another pending
 * command replaces code 71. SetUp puts the window online and leaves it as an import does, so each
 * ending can be checked to give the pages back, hide Label9 and allow EQ sending again.
 */
#include "LinkFixture.h"

#include "presets/BulkDownload.h"
#include "presets/BulkFrame.h"

namespace zeltra::testing {
namespace {

// The three bytes a device sends to acknowledge a bulk frame.
const Bytes BulkAck{0x35, 0x82, 0x13};

struct BulkDownloadTest : LinkFixture {
    std::vector<std::string> captions;
    void SetUp() override
    {
        beOnline();
        form.Label9.subscribe([this] { captions.push_back(form.Label9.caption()); });
        // What a file import leaves before it starts the download.
        form.EqSendEnabled = false;
        form.XTab1.setVisible(false);
        form.Label9.setCaption(std::string(ImportCaption));
        form.Label9.setVisible(true);
    }
    int bulkWrites() const
    {
        int n = 0;
        // Only writes of exactly BulkFrameSize count, so polls and small frames are left out.
        for (const auto& w : port.writes) n += w.bytes.size() == BulkFrameSize;
        return n;
    }
};

TEST_F(BulkDownloadTest, TheAcknowledgementAfterTheThirdCopyGivesThePagesBack)
{
    port.peer = [this](const Bytes& w) {
        // Acknowledges only once three bulk frames have gone out, arriving 5 ms after the third.
        if (w.size() == BulkFrameSize && bulkWrites() == 3) port.arrive(BulkAck, 5);
    };
    form.SendCount = 0;
    startBulkDownload(form);
    // The download writes frames directly, with no poll before them.
    EXPECT_FALSE(form.Timer1.enabled()) << "no poll handshake";
    clock.advance(1000);
    EXPECT_EQ(bulkWrites(), 3);
    EXPECT_EQ(port.writes.size(), 3u) << "nothing but bulk frames";
    // Label9 received this as its last caption before it was hidden.
    EXPECT_EQ(captions.back(), "导入成功") << "the label is hidden with its caption";
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(form.EqSendEnabled);
    EXPECT_FALSE(form.Timer4.enabled());
    // Code 71 stays pending and SendCount is back at 0 when the download ends.
    EXPECT_EQ(form.PendingCommand, 71);
    EXPECT_EQ(form.SendCount, 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // EQ edits are sent again.
    attachAcknowledgingDevice();
    editor.eqGroups.initialise();
    form.ucEQLine2.setDB(1, 3.0);
    clock.advance(200);
    EXPECT_GT(countWrites(Poll), 0);
}

TEST_F(BulkDownloadTest, Without101AcknowledgementsTheDownloadFailsOnceAndTheViewEnds)
{
    startBulkDownload(form);
    // 101 ticks of 50 ms, one frame each.
    clock.advance(101 * 50);
    EXPECT_EQ(bulkWrites(), 101);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "下载数据失败");
    EXPECT_EQ(dialogs.messages[0].title, "提示4");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(form.PendingCommand, 71);
    EXPECT_EQ(form.SendCount, 0);
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.EqSendEnabled);
    clock.advance(1000);
    // The failure stops the ticks, so no frame follows the 101st.
    EXPECT_EQ(bulkWrites(), 101) << "nothing more is written";
}

TEST_F(BulkDownloadTest, EveryCopyIsBuiltFromTheControlsOfItsTick)
{
    startBulkDownload(form);
    clock.advance(50);
    // Changed between the first and second tick.
    form.ctSlide1[1].setValue(30); // the effect ratio stays reachable during a download
    clock.advance(50);
    ASSERT_EQ(bulkWrites(), 2);
    EXPECT_EQ(port.writes[1].bytes, buildBulkFrame(form));
    // Ratio 30 goes out as 70 at byte 180; the first frame, built before the change, must not hold
    // it.
    EXPECT_EQ(port.writes[1].bytes[180], 70);
    EXPECT_NE(port.writes[0].bytes[180], 70);
}

TEST_F(BulkDownloadTest, AnotherCodeAbandonsTheDownloadAndTheImportViewEnds)
{
    // A device that does not take this bulk frame, yet answers polls and small frames.
    port.peer = [this](const Bytes& w) {
        // Answers polls with Ready and echoes bytes 7 and 8 of every smaller frame, but never
        // acknowledges a bulk frame.
        if (w == Poll) port.arrive(Ready, 1);
        if (w.size() >= 9 && w.size() != BulkFrameSize) port.arrive({0x35, 0x82, w[7], w[8]}, 1);
    };
    startBulkDownload(form);
    clock.advance(50);
    // Replacing pending code 71 ends the download at its next tick.
    form.M_VSlide1.userSetValue(40); // a top-strip edit replaces code 71
    clock.advance(500);
    EXPECT_EQ(bulkWrites(), 1);
    EXPECT_EQ(countWrites(hexBytes("A5 67 35 31 31 30 03 02 07 28")), 1) << "the edit's frame went out";
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.EqSendEnabled);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(BulkDownloadTest, AReadyReplyDuringAnotherLoadLeavesThatLoadsView)
{
    // The ready reply wakes Timer4, which finds another code: a recall's view is not the import's.
    form.Label9.setCaption("请稍后......");
    form.PendingCommand = 11;
    form.Timer4.setEnabled(true);
    clock.advance(50);
    EXPECT_FALSE(form.Timer4.enabled());
    EXPECT_TRUE(form.Label9.visible());
    EXPECT_FALSE(form.XTab1.visible());
    EXPECT_TRUE(port.writes.empty());
}

} // namespace
} // namespace zeltra::testing
