/*
 * Round-trips a preset file through two simulated processors. Each Room wires a virtual clock, a
 * scripted serial port, recording dialogs, an editor and an in-process device together, and waits
 * on virtual time for connects and disconnects. The test saves a file from a room holding factory
 * effect 3. It then loads that file into a room that started from other values, reconnects, and
 * expects the same preset lines.
 */
#include "TempDir.h"

#include "presets/PresetLines.h"
#include "sim/InProcessDevice.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zeltra {
namespace {

namespace fs = std::filesystem;

// One processor with the editor that drives it, on virtual time.
struct Room {
    // Members are built in declaration order, so clock and port already exist when device is
    // built.
    explicit Room(DeviceState settings) : device(clock, port, std::move(settings))
    {
        editor.eqGroups.initialise();
    }
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& form = editor.form;
    InProcessDevice device;

    void connect()
    {
        form.mnulianji.userClick();
        // runUntil gives up after 20000 virtual units and returns false, which fails the test
        // instead of hanging it.
        ASSERT_TRUE(clock.runUntil([&] { return form.online() && form.XTab1.visible(); }, 20000));
    }
    void disconnect()
    {
        form.mnutuoji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.mnulianji.enabled(); }, 20000));
    }
    std::vector<std::string> lineTexts() const
    {
        std::vector<std::string> texts;
        for (const PresetLine& line : presetLines()) texts.push_back(presetLineText(form, line));
        return texts;
    }
};

// A file saved in one room, pushed in another and loaded back from that processor shows the
// same values: the bulk frame carries everything the file holds, and the processor keeps it.
TEST(PresetThroughDevice, AFileSavedInOneRoomIsWhatTheNextRoomLoadsBack)
{
    const testing::TempDir dir;
    const fs::path file = dir / "effect3.ktv3";

    Room first(DeviceState::factoryEffect(3));
    first.connect();
    // Queued as the answer to the save's file dialog.
    first.dialogs.fileAnswers.push_back(file.string());
    first.form.Command7.userClick();
    ASSERT_EQ(first.dialogs.messages.size(), 1u);
    ASSERT_EQ(first.dialogs.messages[0].text, "参数已保存完成");
    const std::vector<std::string> saved = first.lineTexts();

    Room second(DeviceState::startValues());
    second.connect();
    ASSERT_NE(second.lineTexts(), saved) << "the rooms must start apart for the test to show anything";
    second.dialogs.fileAnswers.push_back(file.string());
    second.form.Command9.userClick();
    // The load is over once Timer4 stops.
    ASSERT_TRUE(second.clock.runUntil([&] { return !second.form.Timer4.enabled(); }, 20000));
    EXPECT_TRUE(second.dialogs.messages.empty());
    EXPECT_TRUE(second.form.XTab1.visible());
    EXPECT_EQ(second.device.model().lastBulkFrame().size(), 217u);

    second.disconnect();
    // Reconnecting makes the lines come from what the processor sends back, not from what the load
    // left in the window.
    second.connect();
    EXPECT_EQ(second.lineTexts(), saved);
}

} // namespace
} // namespace zeltra
