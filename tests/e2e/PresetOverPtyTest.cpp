/*
 * Saves a preset on virtual time against an in-process device holding a factory effect, then
 * starts zeltra-sim as a child process and drives a real Qt serial port over the pseudo-terminal
 * it prints. After a first connect the shown preset lines must differ from the saved ones, so the
 * final equality cannot pass by chance. The file is loaded with Command9, the test waits for
 * Timer4 to stop, then disconnects and reconnects so the values are read back from the simulator.
 * The two editors share nothing but the file on disk.
 */
#include "EventLoop.h"
#include "SimProcess.h"

#include "presets/PresetLines.h"
#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "sim/InProcessDevice.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

// Texts of every preset line in presetLines() order, so two forms compare as whole vectors only
// because both calls walk the same order.
std::vector<std::string> lineTexts(const Form1& form)
{
    std::vector<std::string> texts;
    for (const PresetLine& line : presetLines()) texts.push_back(presetLineText(form, line));
    return texts;
}

// Where a link stands, for a failure message.
std::string describe(const Form1& form, const RecordingDialogs& dialogs)
{
    std::ostringstream s;
    s << "code " << form.PendingCommand << ", block " << form.LoadBlock << ", polls " << form.PollCount
      << ", frames " << form.SendCount << ", timers " << form.Timer1.enabled() << form.Timer2.enabled()
      << form.Timer3.enabled() << form.Timer4.enabled() << ", " << form.Label8.caption();
    for (const auto& m : dialogs.messages) s << ", message " << m.text << " (" << m.title << ") " << m.detail;
    return s.str();
}

// A preset saved from another processor's settings (a factory effect), on virtual time.
std::vector<std::string> saveFactoryEffect(const fs::path& file)
{
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    RecordingDialogs dialogs;
    Editor editor({clock, port, dialogs});
    InProcessDevice device(clock, port, DeviceState::factoryEffect(5));
    editor.eqGroups.initialise();
    editor.form.mnulianji.userClick();
    // The 20000 bounds the time the manual clock may advance, so no real waiting happens here.
    EXPECT_TRUE(clock.runUntil([&] { return editor.form.online() && editor.form.XTab1.visible(); }, 20000));
    // Queued before the click so the file dialog that Command7 opens takes this path.
    dialogs.fileAnswers.push_back(file.string());
    editor.form.Command7.userClick();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    return lineTexts(editor.form);
}

// A file loaded into the editor reaches zeltra-sim in one bulk frame, over a real
// pseudo-terminal, and the next connect reads the file's values back from the simulator.
TEST(PresetOverPty, AFileLoadedIntoTheEditorIsWhatTheNextConnectShows)
{
    application();
    // mkdtemp rewrites the trailing XXXXXX in place through the writable buffer, so dir names the
    // created folder afterwards.
    std::string dir = (fs::temp_directory_path() / "zeltra-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const fs::path file = fs::path(dir) / "effect5.ktv3";
    const std::vector<std::string> saved = saveFactoryEffect(file);

    SimProcess sim;
    ASSERT_FALSE(sim.device().empty());
    QtScheduler scheduler;
    QtSerialPort port;
    RecordingDialogs dialogs;
    Editor editor({scheduler, port, dialogs});
    Form1& form = editor.form;
    editor.eqGroups.initialise();
    port.setDevicePath(sim.device());
    const auto connected = [&] { return form.online() && form.XTab1.visible(); };

    form.mnulianji.userClick();
    ASSERT_TRUE(runUntil(connected, 15000)) << describe(form, dialogs);
    // If the simulator already showed the saved values, the comparison after the reload would
    // prove nothing.
    ASSERT_NE(lineTexts(form), saved);

    dialogs.fileAnswers.push_back(file.string());
    form.Command9.userClick();
    EXPECT_EQ(form.PendingCommand, 71);
    // Timer4 going idle is taken as the end of the bulk load.
    ASSERT_TRUE(runUntil([&] { return !form.Timer4.enabled(); }, 10000));
    // The streamed front() is evaluated only when the expectation fails, that is when messages is
    // not empty.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_EQ(form.Label9.caption(), "导入成功");

    form.mnutuoji.userClick();
    // The port must be closed before the next connect, so the reconnect opens the pseudo-terminal
    // afresh and reads from the simulator.
    ASSERT_TRUE(runUntil([&] { return !port.isOpen(); }, 5000));
    form.mnulianji.userClick();
    ASSERT_TRUE(runUntil(connected, 15000)) << describe(form, dialogs);
    EXPECT_EQ(lineTexts(form), saved);
    // 0 means the simulator ended normally on SIGTERM with a zero exit code.
    EXPECT_EQ(sim.stop(), 0);
    fs::remove_all(dir);
}

} // namespace
} // namespace zeltra::testing
