/*
 * Drives the form against an in-process device on a virtual clock to check saving the live
 * settings to a numbered slot and recalling modes from the mode panel. The fixture logs Label9
 * captions and the virtual times of the done caption and of XTab1 reappearing. Its helpers pull
 * slot frames and block requests out of the bytes written to the port. Most tests call connect()
 * first so that only traffic after the load is checked, and call settle() after each action so
 * that the timer-driven exchange has finished before results are read.
 */
#include "LinkFixture.h"

#include "params/SlotsAndModes.h"
#include "sim/InProcessDevice.h"

#include <optional>

namespace zeltra::testing {
namespace {

// Each test gets a fresh device wired to the fixture's clock and port, so state stored in one test
// never reaches another.
struct SlotsAndModesTest : LinkFixture {
    InProcessDevice device{clock, port};
    // Records a caption only when it differs from the last one recorded, so repeated notifications
    // for the same text leave one entry.
    std::vector<std::string> captions;
    // Virtual times of "调 用 完 成" and of the pages shown again.
    std::int64_t doneCaptionAt = -1;
    // Overwritten each time XTab1 turns visible, so it holds the latest showing; doneCaptionAt
    // keeps only the first.
    std::int64_t pagesShownAt = -1;

    // Both subscriptions are made before any click, so captions set during connect and recall are
    // seen.
    void SetUp() override
    {
        form.Label9.subscribe([this] {
            if (captions.empty() || captions.back() != form.Label9.caption()) captions.push_back(form.Label9.caption());
            if (doneCaptionAt < 0 && form.Label9.caption() == "调 用 完 成") doneCaptionAt = clock.nowMs();
        });
        form.XTab1.subscribe([this] {
            if (form.XTab1.visible()) pagesShownAt = clock.nowMs();
        });
    }
    void connect()
    {
        form.mnulianji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
        // Clearing the writes and captions here keeps the load's own block requests and captions
        // out of later checks.
        port.writes.clear();
        captions.clear();
    }
    // Runs until every timer of the link has stopped.
    void settle()
    {
        ASSERT_TRUE(clock.runUntil([&] { return !form.Timer1.enabled() && !form.Timer2.enabled() &&
                                                !form.Timer3.enabled(); },
                                   20000));
    }
    // The slot of each slot frame written (group 0x12).
    std::vector<int> slotFrames() const
    {
        std::vector<int> slots;
        for (const Bytes& w : written())
            if (w.size() == 9 && w[7] == 0x12) slots.push_back(w[8]);
        return slots;
    }
    // Block requests as (group, mode, block).
    std::vector<std::array<int, 3>> blockRequests() const
    {
        std::vector<std::array<int, 3>> out;
        for (const Bytes& w : written())
            if (w.size() == 12 && w[9] == 0x10) out.push_back({w[7], w[8], w[10]});
        return out;
    }
    // One entry per mode option in form order; the tests compare it with 16-entry vectors.
    std::vector<bool> selection() const
    {
        std::vector<bool> out;
        for (const OptionButton& o : form.mOption) out.push_back(o.selected());
        return out;
    }
};

// Expected text of the refusal message; a refused answer still shows exactly one message, with
// this text.
const std::string Invalid = "对不起,你要保存的位置无效";

TEST_F(SlotsAndModesTest, SlotAnswers)
{
    struct Case {
        std::string answer;
        std::optional<int> slot; // nothing: refused
        std::string confirmation;
    };
    const Case cases[] = {
        {"8", 8, "当前数据已保存到模式8"},
        {"9", std::nullopt, {}},
        {"3abc", 3, "当前数据已保存到模式3"},
        {"abc", std::nullopt, {}},
        {"2.5", 2, "当前数据已保存到模式2.5"}, // halves to even
        {"-1", std::nullopt, {}},
        {"0.4", std::nullopt, {}}, // would go out as slot 0
        {"", std::nullopt, {}},    // Cancel
        {"0", std::nullopt, {}},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        port.writes.clear();
        dialogs.messages.clear();
        dialogs.inputs.clear();
        // One queued answer per click, so a second input prompt would find no answer and would
        // break the size check below.
        dialogs.inputAnswers = {c.answer};
        form.Command8.userClick();
        settle();

        ASSERT_EQ(dialogs.inputs.size(), 1u);
        EXPECT_EQ(dialogs.inputs[0].prompt, "请输入你要保存的位置1---8");
        EXPECT_EQ(dialogs.inputs[0].title, "保存到设备");
        EXPECT_EQ(dialogs.inputs[0].defaultAnswer, "0");
        // The raw answer is kept in SlotText even when it is refused.
        EXPECT_EQ(form.SlotText, c.answer);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const auto& shown = dialogs.messages[0];
        EXPECT_EQ(shown.icon, MsgIcon::None);
        EXPECT_EQ(shown.buttons, MsgButtons::Ok);
        EXPECT_EQ(shown.title, "提示");
        // For example, "3abc" is read as 3 and yields the single frame {3}, while "2.5" goes out
        // as slot 2 but its confirmation repeats the typed "2.5".
        if (c.slot) {
            EXPECT_EQ(slotFrames(), std::vector<int>{*c.slot});
            EXPECT_EQ(shown.text, c.confirmation);
        } else {
            EXPECT_TRUE(slotFrames().empty());
            EXPECT_EQ(shown.text, Invalid);
        }
    }
}

TEST_F(SlotsAndModesTest, SlotSaveOfflineRefusesAndClearsTheModeChoice)
{
    form.mOption[4].setSelected(true);
    form.Timer1.setEnabled(true);
    form.Command8.userClick();

    // Offline, the click clears every mode choice and stops Timer1 before any prompt appears, so
    // no input is asked for.
    EXPECT_EQ(selection(), std::vector<bool>(16, false));
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(dialogs.inputs.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "此功能在联机状态下才可使用!");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
}

TEST_F(SlotsAndModesTest, ModePanelOpensClosesAndAnOfflineClickOnlyClosesIt)
{
    form.Command18.userClick();
    EXPECT_TRUE(form.Frame4.visible());
    // The panel is raised once, on opening.
    EXPECT_EQ(form.Frame4.raiseCount(), 1u);
    form.Command19.userClick();
    EXPECT_FALSE(form.Frame4.visible());

    form.Command18.userClick();
    form.Timer1.setEnabled(true);
    // Clicking a mode while offline only closes the panel and restores the pages; recall mode and
    // group stay 0 and no message is shown.
    form.mOption[2].userClick();
    EXPECT_FALSE(form.Frame4.visible());
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_EQ(form.RecallMode, 0);
    EXPECT_EQ(form.RecallGroup, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// While a connect load runs the link is not yet online; the offline branches of the slot
// save and a mode click must not stop the load's polling.
TEST_F(SlotsAndModesTest, OfflineBranchesLeaveARunningConnectLoadAlone)
{
    form.mnulianji.userClick();
    // The load is stopped mid-way at block 5, and again at block 9 below, so that each offline
    // branch runs while Timer1 is polling.
    ASSERT_TRUE(clock.runUntil([&] { return form.LoadBlock == 5 && form.Timer1.enabled(); }, 5000));
    form.Command8.userClick();
    ASSERT_TRUE(clock.runUntil([&] { return form.LoadBlock == 9 && form.Timer1.enabled(); }, 5000));
    form.mOption[0].userClick();

    ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
    EXPECT_TRUE(form.XTab1.visible());
    // 39 requests show that the load went on to the end despite both clicks.
    EXPECT_EQ(blockRequests().size(), 39u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "此功能在联机状态下才可使用!");
}

TEST_F(SlotsAndModesTest, RecallLoadsBlocksUpTo25AndLeavesTheRestAlone)
{
    // The preset effect 3 differs from the working settings in the recalled blocks and in
    // the blocks that a recall must not read.
    DeviceState& effect = device.model().mode(11);
    // Mode 11 of the model is what option index 10 recalls, as RecallMode and the 0x0B mode byte
    // below show.
    effect.set("List2", 4);
    effect.set("ctSlide3(2)", 77);
    effect.set("Command13", 3);
    effect.set("Check2(1)", 0x7F);
    effect.set("M_VSlide1", 11);
    effect.set("ctSlide11", 9);
    connect();
    const std::string input = form.Command13.caption();
    const int micVolume = form.M_VSlide1.value();
    const int effectLimit = form.ctSlide1[0].max();
    // Option 3 is selected beforehand to show that the recall leaves only option 10 selected.
    form.mOption[3].setSelected(true);

    form.Command18.userClick();
    form.mOption[10].userClick();
    EXPECT_FALSE(form.Frame4.visible());
    EXPECT_EQ(form.PendingCommand, 11);
    EXPECT_EQ(form.LoadBlock, 1);
    EXPECT_EQ(form.RecallGroup, 17);
    EXPECT_EQ(form.RecallMode, 11);
    EXPECT_FALSE(form.XTab1.visible());
    EXPECT_TRUE(form.Label9.visible());
    EXPECT_EQ(form.Label9.caption(), "请稍后......");
    EXPECT_FALSE(form.EqSendEnabled);
    EXPECT_TRUE(form.Timer1.enabled());
    settle();

    const auto requests = blockRequests();
    // Group 0x11 (17) and mode 0x0B, for blocks 1 through 37 in order.
    ASSERT_EQ(requests.size(), 37u);
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], (std::array<int, 3>{0x11, 0x0B, static_cast<int>(i) + 1}));
    EXPECT_EQ(form.List2.selectedIndex(), 4);
    EXPECT_EQ(form.Text10[2].text(), "77");
    EXPECT_EQ(form.Command13.caption(), input);
    // Check2(1) was set to 0x7F on the device, yet the box ends unchecked.
    EXPECT_FALSE(form.Check2[1].checked());
    EXPECT_TRUE(form.Yvslide1.enabled());
    EXPECT_EQ(form.M_VSlide1.value(), micVolume);
    EXPECT_EQ(form.ctSlide1[0].max(), effectLimit);

    EXPECT_TRUE(form.online());
    EXPECT_TRUE(form.EqSendEnabled);
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_EQ(form.RecallGroup, 17);
    EXPECT_EQ(form.RecallMode, 11);
    EXPECT_EQ(captions.back(), "调 用 完 成");
    // The pages come back exactly 1000 virtual ms after the done caption first appears.
    EXPECT_EQ(pagesShownAt - doneCaptionAt, 1000);
    std::vector<bool> only11(16, false);
    only11[10] = true;
    EXPECT_EQ(selection(), only11);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SlotsAndModesTest, StoredSlotComesBackOnRecall)
{
    connect();
    // The device's settings change after the load, as from its front panel.
    DeviceState& working = device.model().state();
    // These changes are made on the device after the load, so the form does not show them until a
    // recall reads them back.
    working.set("HcSlide1(0)", 77);
    working.set("List1", 3);
    working.set(eqBandFields()[5].gain, 1, 150); // ucSlider1(5) at +3.0 dB

    dialogs.inputAnswers = {"3"};
    form.Command8.userClick();
    settle();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "当前数据已保存到模式3");

    // The preset is recalled first so that HcSlide1[0] moves away from 77; the later check then
    // shows that slot 3 brought the value back.
    form.mOption[8].userClick(); // preset effect 1
    settle();
    ASSERT_NE(form.HcSlide1[0].value(), 77);

    form.mOption[2].userClick(); // mode 3
    settle();
    EXPECT_EQ(form.HcSlide1[0].value(), 77);
    EXPECT_EQ(form.Text7[0].text(), "77%");
    EXPECT_EQ(form.List1.selectedIndex(), 3);
    EXPECT_DOUBLE_EQ(form.ucSlider1[5].db(), 3.0);
    // Still only the save confirmation: neither recall showed a message.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace
} // namespace zeltra::testing
