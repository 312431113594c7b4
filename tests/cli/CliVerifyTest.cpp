// verify, and push's read-back: what the processor holds against a preset file, compared as the
// bulk frame's bytes, against an in-process device that can be told to change a download.

#include "CliFixture.h"

#include "cli/PresetReport.h"
#include "presets/BulkFrame.h"
#include "presets/PresetLines.h"
#include "presets/PresetReader.h"

#include <algorithm>
#include <utility>

namespace zeltra::testing {
namespace {

const QString Dev = QStringLiteral("/dev/virtual");
const std::string Connect = "A5 67 35 31 31 30 02 01 7F";
const std::string Disconnect = "A5 67 35 31 31 30 02 01 00";
const std::string BulkStart = "A5 67 35 31 31 30 D2";

// The preset file with one line's value replaced.
std::string withLine(const std::string& file, const std::string& control, const std::string& value)
{
    const auto lines = presetLines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const PresetLine& l) { return l.name == control; });
    EXPECT_NE(line, lines.end()) << control;
    if (line == lines.end()) return file;
    std::string out;
    std::size_t at = 0;
    for (int number = 1; at < file.size(); ++number) {
        const std::size_t end = file.find("\r\n", at);
        out += (number == line->number ? value : file.substr(at, end - at)) + "\r\n";
        at = end + 2;
    }
    return out;
}

struct CliVerify : CliFixture {
    void SetUp() override
    {
        CliFixture::SetUp();
        recordFrames();
    }
    // Runs of bulk frames with no other frame between them.
    int downloads() const
    {
        int runs = 0;
        bool inRun = false;
        for (const std::string& frame : framesReceived) {
            const bool bulk = frame.starts_with(BulkStart);
            runs += bulk && !inRun;
            inRun = bulk;
        }
        return runs;
    }
    long count(const std::string& frame) const
    {
        return std::count(framesReceived.begin(), framesReceived.end(), frame);
    }
};

TEST_F(CliVerify, VerifyPrintsEachValueTheProcessorHoldsOtherwiseAndDisconnects)
{
    const std::string file = path("effect.ktv3");
    writeFile(file, editorFileFor(DeviceState::factoryEffect(4)));

    device.model().state() = DeviceState::factoryEffect(4);
    ASSERT_EQ(run({"verify", "--port", Dev, q(file)}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(framesReceived.back(), Disconnect);
    EXPECT_EQ(count(Connect), 1);

    // The echo high cut (sent from its value box), the reverb type (a list) and the microphone phase
    // (a button) held otherwise; a band's frequency otherwise in the file.
    DeviceState other = DeviceState::factoryEffect(4);
    other.set("HcSlide1(3)", 200);
    other.set("List2", 3);
    other.set("Command3", other.get("Command3") == 0x7F ? 0x00 : 0x7F);
    device.model().state() = other;
    writeFile(file, withLine(readFile(file), "ucSlider2(3).F", "5000"));
    framesReceived.clear();

    EXPECT_EQ(run({"verify", "--port", Dev, q(file)}), cli::Differences) << err.str();
    EXPECT_EQ(out.str(), "57\tCommand3\t180\t0\n"
                         "75\tucSlider2(3).F\t5000\t158\n"
                         "148\tHcSlide1(3)\t11KHZ\t6KHZ\n"
                         "179\tList2\t小礼堂A\t房间 B\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(framesReceived.back(), Disconnect);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliVerify, AValueTheProcessorRoundsComparesEqual)
{
    const std::string file = path("1000hz.ktv3");
    writeFile(file, withLine(editorFileFor(DeviceState::startValues()), "ucSlider1(4).F", "1000"));
    ASSERT_EQ(run({"push", "--port", Dev, "--no-verify", q(file)}), cli::Success) << err.str();
    const std::string pulled = path("pulled.ktv3");
    ASSERT_EQ(run({"pull", "--port", Dev, "--out", q(pulled)}), cli::Success) << err.str();
    ASSERT_EQ(readFile(pulled), withLine(readFile(file), "ucSlider1(4).F", "1001")); // the grid's nearest

    EXPECT_EQ(run({"verify", "--port", Dev, q(file)}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), "");
    // A push reads it back as equal too: one download.
    framesReceived.clear();
    EXPECT_EQ(run({"push", "--port", Dev, q(file)}), cli::Success) << err.str();
    EXPECT_EQ(downloads(), 1);
}

TEST_F(CliVerify, APushReadsTheProcessorBackAndDownloadsAgainUpToThreeTimes)
{
    const std::string file = path("effect.ktv3");
    writeFile(file, editorFileFor(DeviceState::factoryEffect(4)));
    struct Case {
        int corrupted; // downloads the device takes with a byte changed
        bool verify;
        int status;
        int downloads;
        bool holdsFile;
    };
    const Case cases[] = {
        {0, true, cli::Success, 1, true},       // a clean line: one download, read back once
        {1, true, cli::Success, 2, true},       // the second download heals the first
        {2, true, cli::Success, 3, true},       // the last one allowed
        {3, true, cli::VerifyFailed, 3, false}, // none reached it whole
        {3, false, cli::Success, 1, false},     // --no-verify: acknowledged is done, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.corrupted) + (c.verify ? "" : " --no-verify"));
        device.model().state() = DeviceState::startValues();
        device.model().setFaults({.corruptDownloads = c.corrupted});
        framesReceived.clear();
        QStringList args{"push", "--port", Dev, q(file)};
        if (!c.verify) args.insert(3, "--no-verify");

        EXPECT_EQ(run(args), c.status) << err.str();
        EXPECT_EQ(downloads(), c.downloads);
        // Each download but an unverified one is read back by a connect of its own.
        EXPECT_EQ(count(Connect), 1 + (c.verify ? c.downloads : 0));
        EXPECT_EQ(device.model().lastBulkFrame() == cli::checkPreset(file).bulkFrame, c.holdsFile);
        EXPECT_EQ(err.str(), c.status == cli::VerifyFailed
                                 ? "zeltra push: the processor holds other values after 3 downloads: Command3 "
                                   "(file \"180\", processor \"0\")\n"
                                 : "");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(framesReceived.back(), Disconnect);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(CliVerify, AProcessorThatAcknowledgesButKeepsItsSettingsFailsThePushNamingTheFirstValues)
{
    const std::string file = path("effect.ktv3");
    writeFile(file, editorFileFor(DeviceState::factoryEffect(4)));
    // Back to its start values before anything after a download: the poll of the read-back.
    bool downloaded = false;
    alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
        if (kind == DeviceModel::Received::Frame && bytes.size() == 217) downloaded = true;
        if (kind != DeviceModel::Received::Poll || !std::exchange(downloaded, false)) return;
        device.model().state() = DeviceState::startValues();
    };

    EXPECT_EQ(run({"push", "--port", Dev, q(file)}), cli::VerifyFailed);
    EXPECT_EQ(downloads(), 3);
    EXPECT_EQ(err.str(), "zeltra push: the processor holds other values after 3 downloads: ucSlider1(8).db (file "
                         "\"1.5\", processor \"0\"), ucSlider1(9).db (file \"1.5\", processor \"0\"), ucSlider1(10).db "
                         "(file \"1.5\", processor \"0\"), ucSlider1(11).db (file \"1.5\", processor \"0\"), "
                         "ucSlider1(12).db (file \"1.5\", processor \"0\"), HcSlide1(3) (file \"11KHZ\", processor "
                         "\"10KHZ\"), HcSlide1(1) (file \"240ms\", processor \"180ms\"), HcSlide1(0) (file \"35%\", "
                         "processor \"40%\") and 7 more (zeltra verify lists them all)\n");
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliVerify, AReadBackThatFailsSaysTheDownloadWasAcknowledged)
{
    const std::string file = path("effect.ktv3");
    writeFile(file, editorFileFor(DeviceState::factoryEffect(4)));
    // Silent from the read-back's first poll on.
    bool downloaded = false;
    alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
        downloaded = downloaded || (kind == DeviceModel::Received::Frame && bytes.size() == 217);
        if (kind == DeviceModel::Received::Poll && downloaded) device.model().setFaults({.silent = true});
    };

    EXPECT_EQ(run({"push", "--port", Dev, q(file)}), cli::LinkFailure);
    EXPECT_TRUE(err.str().starts_with("zeltra push: download 1 acknowledged; reading the processor back: "))
        << err.str();
    EXPECT_FALSE(port.isOpen());
}

// A push reads back in the window that read the file: its connect must leave nothing of the file in
// the values the comparison builds its frame from, or a value the processor lost would look kept.
TEST(CliReadBack, TheReconnectsLoadOverwritesEveryValueTheBulkFrameCarries)
{
    for (int held = 1; held <= 8; ++held) {
        const int read = held % 8 + 1;
        SCOPED_TRACE(std::to_string(held) + " read over by " + std::to_string(read));
        ManualScheduler clock;
        ScriptedSerialPort port(clock);
        InProcessDevice device(clock, port, DeviceState::factoryEffect(held));
        RecordingDialogs dialogs;
        Editor editor({clock, port, dialogs});
        editor.eqGroups.initialise();
        port.setDevicePath("/dev/virtual");
        Form1& form = editor.form;
        form.mnulianji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
        const Bytes loaded = buildBulkFrame(form);
        std::istringstream file(editorFileFor(DeviceState::factoryEffect(read)));
        applyPresetLines(form, readPresetFileLines(file, "effect"));
        ASSERT_NE(buildBulkFrame(form), loaded);

        form.mnutuoji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.mnulianji.enabled() && !port.isOpen(); }, 20000));
        form.mnulianji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
        EXPECT_EQ(buildBulkFrame(form), loaded);
    }
}

} // namespace
} // namespace zeltra::testing
