/*
 * Runs the command-line tool against the fixture's simulated processor on a scripted serial port,
 * and checks for each command the exit status, the exact stdout and stderr text, and the frames
 * the device received. Tests steer the device by setting DeviceFaults on its model. They often do
 * this from the alsoOnReceived hook, so that a fault starts at a chosen frame or poll. What went
 * out is read back through framesReceived, port.writes and port.openAttempts. The last tests
 * exercise StopSignals and devicePathFor on their own, without the fixture.
 */
#include "CliFixture.h"

#include "cli/DeviceSession.h"
#include "cli/PresetReport.h"
#include "cli/Signals.h"

#include <algorithm>
#include <csignal>
#include <regex>

#include <poll.h>

namespace zeltra::testing {
namespace {

// Every device command in these tests is expected to end with this frame. The timeout test notes
// that the exit frame sent when time runs out has the same bytes.
const std::string Disconnect = "A5 67 35 31 31 30 02 01 00";
// The tests pass this port name, and the messages quote it word for word.
const QString Dev = QStringLiteral("/dev/virtual");

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits at '\n'. A last line without a newline is kept, and no empty line is added after a final
// newline.
std::vector<std::string> linesOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A trace line's event and what follows it, without the time.
std::string eventOf(const std::string& line)
{
    // Extraction skips the time and the whitespace after it. The rest keeps its leading space, so
    // "0.012 tx D7" gives "tx" + " D7" = "tx D7", and "0.5 close" gives "close".
    std::istringstream fields(line);
    double seconds = 0;
    std::string event;
    fields >> seconds >> event;
    std::string rest;
    std::getline(fields, rest);
    return event + rest;
}

bool isBlockRequest(const Bytes& frame, int block)
{
    // Matches a 12-byte frame with fixed bytes at offsets 6 and 9, with the block number at offset
    // 10. The frame "... 05 00 00 10 27 08" searched for in framesAfterLoad matches block 0x27.
    return frame.size() == 12 && frame[6] == 0x05 && frame[9] == 0x10 && frame[10] == block;
}

// The stop signals as the tool finds them when a shell starts it in the foreground: a test run
// in the background of a script would otherwise inherit SIGINT ignored.
void defaultStopSignals()
{
    // Resetting the three signals to their default lets StopSignals install its handlers. The
    // StopSignals test shows that a signal still ignored when it starts stays ignored.
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
}

struct CliDevice : CliFixture {
    void SetUp() override
    {
        CliFixture::SetUp();
        recordFrames();
    }
    // The frames after the connect load (whose last request is block 0x27).
    std::vector<std::string> framesAfterLoad() const
    {
        // The search runs from the back, so the split falls at the latest load when a test calls
        // run more than once. base() of the found reverse iterator points just past the matched
        // frame. If no frame matches, rend().base() is begin() and every frame is returned.
        const auto last = std::find(framesReceived.rbegin(), framesReceived.rend(),
                                    "A5 67 35 31 31 30 05 00 00 10 27 08");
        return {last.base(), framesReceived.end()};
    }
};

TEST_F(CliDevice, PullWritesWhatTheWindowsSaveWritesAfterAConnectAndDisconnects)
{
    // The model holds a factory effect, so the file must equal the editor file for that same
    // state. A mismatch would show that the pull read the device and did not use start values.
    device.model().state() = DeviceState::factoryEffect(2);
    const std::string file = path("room.ktv3");

    ASSERT_EQ(run({"pull", "--port", Dev, "--out", q(file)}), cli::Success) << err.str();
    EXPECT_EQ(readFile(file), editorFileFor(DeviceState::factoryEffect(2)));
    EXPECT_EQ(framesAfterLoad(), std::vector<std::string>{Disconnect});
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliDevice, AFailedDisconnectEndsWithStatus3AndLeavesTheFileWritten)
{
    // The device goes quiet once the load is through: the disconnect's poll gets no answer.
    bool loaded = false;
    // The size check guards the index. The first frame with byte 10 equal to 0x27 marks the load
    // as done, and the next poll after that silences the device, so the disconnect's poll goes
    // unanswered.
    alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
        if (kind == DeviceModel::Received::Frame && bytes.size() > 10 && bytes[10] == 0x27) loaded = true;
        if (kind == DeviceModel::Received::Poll && loaded) {
            DeviceFaults silent;
            silent.silent = true;
            device.model().setFaults(silent);
        }
    };
    const std::string file = path("room.ktv3");

    // The status is LinkFailure, yet the next check finds the file written: the file is in place
    // before the disconnect fails.
    EXPECT_EQ(run({"pull", "--port", Dev, "--out", q(file)}), cli::LinkFailure);
    EXPECT_EQ(err.str(), "zeltra pull: \"操  作  失  败!\" disconnecting from /dev/virtual failed: the device did "
                         "not answer within the link's 101 tries\n");
    EXPECT_EQ(readFile(file), editorFileFor(DeviceState::startValues()));
    // The device took the connect: it is told the link ends, without the poll it no longer answers.
    EXPECT_EQ(framesAfterLoad(), std::vector<std::string>{Disconnect});
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, RepliesLostOnTheLineAreRepeatedRatherThanEndingTheCommand)
{
    DeviceFaults faults;
    // Some replies are dropped. The tool repeats the lost requests, so more than the clean count
    // of frames reaches the device, yet the file still matches.
    faults.dropRate = 0.03;
    device.model().setFaults(faults);
    const std::string file = path("room.ktv3");

    ASSERT_EQ(run({"pull", "--port", Dev, "--out", q(file)}), cli::Success) << err.str();
    EXPECT_EQ(readFile(file), editorFileFor(DeviceState::startValues()));
    // A clean pull sends 41 frames: connect, 39 block requests, disconnect.
    EXPECT_GT(framesReceived.size(), 41u);
}

TEST_F(CliDevice, SetAppliesEachSettingAsAUserEditInOrderWaitingForEachAcknowledgement)
{
    // Twelve settings produce ten frames: 1+1+1+1+1+1 for the first six, 0 for the repeated
    // Check1, 0 for Command3, 2 for Command13, 0 for Command17, and 1 each for Ybcnd(9) and
    // M_VSlide1.
    ASSERT_EQ(run({"set", "--port", Dev, "HcSlide1(3)=450", "ucSlider1(4).F=1000", "ucSlider1(4).Q=1.4",
                   "ucSlider1(4).db=-3.5", "List2=房间 B", "Check1=on", "Check1=on", "Command3=180",
                   "Command13=VCR", "Command17=click", "Ybcnd(9)=click", "M_VSlide1=40"}),
              cli::Success)
        << err.str();
    // Check1=on a second time and Command3=180, which it already shows, click nothing; Command17
    // only switches the graphs; Command13 takes two clicks to reach VCR.
    EXPECT_EQ(framesAfterLoad(), (std::vector<std::string>{
                                     "A5 67 35 31 31 30 04 07 0F 00 32",
                                     "A5 67 35 31 31 30 07 02 01 04 68 78 01 D8",
                                     "A5 67 35 31 31 30 07 02 01 04 0E 78 01 D8",
                                     "A5 67 35 31 31 30 07 02 01 04 0E 55 01 D8",
                                     "A5 67 35 31 31 30 03 07 02 03",
                                     "A5 67 35 31 31 30 03 02 0A 7F",
                                     "A5 67 35 31 31 30 03 08 05 02",
                                     "A5 67 35 31 31 30 03 08 05 03",
                                     "A5 67 35 31 31 30 03 03 0C 0A",
                                     "A5 67 35 31 31 30 03 02 07 28",
                                     Disconnect,
                                 }));
    const DeviceState& state = device.model().state();
    // 450 is stored as 50, matching the last bytes 00 32 of the first frame above. List2, given by
    // its entry text, ends at index 3.
    EXPECT_EQ(state.get("HcSlide1(3)"), 50);
    EXPECT_EQ(state.get("List2"), 3);
    EXPECT_EQ(state.get("M_VSlide1"), 40);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, ASettingOutsideTheRangeLeftByTheLoadAndEarlierSettingsIsRefusedBeforeItIsApplied)
{
    // The effect maximum volume sets the effect volume's upper end.
    ASSERT_EQ(run({"set", "--port", Dev, "ctSlide11=20", "ctSlide1(0)=30", "M_VSlide1=10"}), cli::UsageError);
    EXPECT_EQ(err.str(),
              "zeltra set: applied 1 of 3; stopped at ctSlide1(0)=30: ctSlide1(0) takes a whole number from 0 to 20\n");
    EXPECT_EQ(device.model().state().get("ctSlide11"), 20);
    EXPECT_NE(device.model().state().get("M_VSlide1"), 10);
    // The link is left as it should be.
    EXPECT_EQ(framesAfterLoad(), (std::vector<std::string>{"A5 67 35 31 31 30 03 08 0A 14", Disconnect}));
}

TEST_F(CliDevice, ASetThatStopsPartWaySaysWhichSettingsReachedTheProcessor)
{
    // The device stops acknowledging with the third echo high-cut frame.
    int highCutFrames = 0;
    alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
        // Only frames with 07 0F at offsets 7 and 8 count, the same bytes the HcSlide1(3) frames
        // carry. The third such frame, the one for 550, switches acknowledgements off.
        if (kind != DeviceModel::Received::Frame || bytes.size() < 9 || bytes[7] != 0x07 || bytes[8] != 0x0F) return;
        if (++highCutFrames == 3) {
            DeviceFaults noAck;
            noAck.noAck = true;
            device.model().setFaults(noAck);
        }
    };

    EXPECT_EQ(run({"set", "--port", Dev, "HcSlide1(3)=450", "HcSlide1(3)=500", "HcSlide1(3)=550", "HcSlide1(3)=600"}),
              cli::LinkFailure);
    EXPECT_EQ(err.str(), "zeltra set: applied 2 of 4; stopped at HcSlide1(3)=550: \"通信发生异常!\" sending "
                         "HcSlide1(3)=550 failed: the device answered the poll but not the frame that followed within "
                         "the link's 101 tries\n");
    // Nothing of 600 went out; the device, which took the connect, was told the link ends.
    const std::vector<std::string> after = framesAfterLoad();
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(after[0], "A5 67 35 31 31 30 04 07 0F 00 32");
    EXPECT_EQ(after[1], "A5 67 35 31 31 30 04 07 0F 00 64");
    // Every frame between the second and the last is the unacknowledged 550 frame repeated. None
    // of them carries 600.
    for (std::size_t i = 2; i + 1 < after.size(); ++i) EXPECT_EQ(after[i], "A5 67 35 31 31 30 04 07 0F 00 96");
    EXPECT_EQ(after.back(), Disconnect);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, SettingsTheWindowCannotTakeAreRefusedBeforeThePortIsOpened)
{
    // Each case follows the valid M_VSlide1=10. This shows that a bad later setting is still
    // refused before the port opens, as the empty openAttempts after the loop confirms.
    const std::pair<const char*, const char*> cases[] = {
        {"Foo(1)=3", "\"Foo(1)\" is no control"},
        {"HcSlide1(3)", "is not NAME=VALUE"},
        {"HcSlide1(3)=abc", "HcSlide1(3) takes a whole number from 400 to 1800"},
        {"HcSlide1(3)=2000", "HcSlide1(3) takes a whole number from 400 to 1800"},
        {"HcSlide1(3)=4.5", "takes a whole number"},
        {"List1=9", "List1 takes an entry's index from 0 to 3 or its text: 关, LR回声, 立体声回声, 单声道回声"},
        {"Check1=yes", "Check1 takes on or off"},
        {"Command3=90", "Command3 takes 0, 180 or click"},
        {"Command17=on", "Command17 takes click"},
        {"Ybcnd(13)=click", "\"Ybcnd(13)\" is no control"},
        {"ucSlider6(0).F=1000", "ucSlider6(0).F takes a frequency in Hz from 20 to 400"},
        {"ucSlider1(0).Q=16", "ucSlider1(0).Q takes a Q from 0 to 15"},
        {"ucSlider1(0).db=-12.5", "ucSlider1(0).db takes a gain in dB from -12 to 12"},
        {"ucSlider1(13).F=100", "is no band value"},
        {"ucSlider1(0).Gain=1", "is no band value"},
        {"Text5=3", "key buttons"},
    };
    for (const auto& [setting, says] : cases) {
        EXPECT_EQ(run({"set", "--port", Dev, "M_VSlide1=10", setting}), cli::UsageError) << setting;
        EXPECT_TRUE(contains(err.str(), says)) << setting << ": " << err.str();
    }
    EXPECT_TRUE(port.openAttempts.empty());
}

TEST_F(CliDevice, PushChecksTheFileBeforeTheConnectThenSendsItInOneBulkFrame)
{
    const std::string file = path("effect.ktv3");
    writeFile(file, editorFileFor(DeviceState::factoryEffect(4)));
    const std::string bad = path("bad.ktv3");
    // The file has only two lines, so it is refused with FileRefused before any port is opened.
    writeFile(bad, "EQ5.0\r\n1\r\n");

    EXPECT_EQ(run({"push", "--port", Dev, q(bad)}), cli::FileRefused);
    EXPECT_TRUE(contains(err.str(), "the file ends before line 3")) << err.str();
    EXPECT_TRUE(port.openAttempts.empty());

    // Unverified: the frames the download itself sends (the read-back is CliVerify's).
    ASSERT_EQ(run({"push", "--port", Dev, "--no-verify", q(file)}), cli::Success) << err.str();
    // The frame the device got must equal the bulk frame that checkPreset builds from the file
    // offline.
    EXPECT_EQ(device.model().lastBulkFrame(), cli::checkPreset(file).bulkFrame);
    // A copy takes the line longer than the bulk sender's interval, so a second may go out
    // before the acknowledgement arrives; then the disconnect.
    const std::vector<std::string> after = framesAfterLoad();
    ASSERT_GE(after.size(), 2u);
    // The first 20 characters are the first seven bytes (7 × 3 − 1 = 20), the fixed start of a
    // bulk frame.
    for (std::size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].substr(0, 20), "A5 67 35 31 31 30 D2");
    EXPECT_EQ(after.back(), Disconnect);
    // Reading the file into the graphs queued no band frame and no poll: the bulk frame is the
    // first thing written after the load.
    const auto lastRequest = std::find_if(port.writes.rbegin(), port.writes.rend(), [](const auto& w) {
        return w.bytes.size() == 12 && w.bytes[9] == 0x10 && w.bytes[10] == 0x27;
    });
    ASSERT_NE(lastRequest, port.writes.rend());
    ASSERT_NE(lastRequest.base(), port.writes.end());
    EXPECT_EQ(lastRequest.base()->bytes.size(), 217u);
}

TEST_F(CliDevice, StoreAnswersTheSlotQuestionAndTheEditorsRulesDecide)
{
    device.model().state() = DeviceState::factoryEffect(3);
    ASSERT_EQ(run({"store", "--port", Dev, "2.5"}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), "当前数据已保存到模式2.5\n");
    // The slot question's answer "2.5" puts the effect into mode 2. Comparing the payload of block
    // 0x20 shows that the data reached that mode.
    EXPECT_EQ(device.model().mode(2).payload(0x20), DeviceState::factoryEffect(3).payload(0x20));
    const std::size_t opened = port.openAttempts.size();

    for (const char* slot : {"9", "0", "abc"}) {
        EXPECT_EQ(run({"store", "--port", Dev, slot}), cli::UsageError) << slot;
        EXPECT_TRUE(contains(err.str(), "对不起,你要保存的位置无效")) << err.str();
    }
    // Refused slots open no port, so the count of open attempts stays where the successful store
    // left it.
    EXPECT_EQ(port.openAttempts.size(), opened);
}

TEST_F(CliDevice, RecallClicksTheModeAndWritesWhatTheWindowThenHolds)
{
    const std::string file = path("effect1.ktv3");
    ASSERT_EQ(run({"recall", "--port", Dev, "9", "--out", q(file)}), cli::Success) << err.str();
    // The connect took blocks 0x26 and 0x27 from the working settings, which the preset
    // effects share; the recall took the rest.
    EXPECT_EQ(readFile(file), editorFileFor(DeviceState::factoryEffect(1)));
    EXPECT_FALSE(port.isOpen());

    // 0, 17 and x are not modes, and each is refused as a usage error.
    for (const char* mode : {"0", "17", "x"}) EXPECT_EQ(run({"recall", "--port", Dev, mode}), cli::UsageError);
}

TEST_F(CliDevice, TheTimeoutIsTheLongestTimeWithoutProgressAndTheDeadlineCapsTheWholeCommand)
{
    QStringList manySettings{"set", "--port", Dev};
    // The values run 400, 405, … up to 400 + 5 × 179 = 1295, all within HcSlide1(3)'s range of 400
    // to 1800.
    for (int i = 0; i < 180; ++i) manySettings << QStringLiteral("HcSlide1(3)=%1").arg(400 + 5 * i);
    const QString file = q(path("room.ktv3"));
    struct Case {
        const char* name;
        int delayMs;     // before each reply
        int silentAt;    // the device answers nothing from the request of this block on; 0: never
        QStringList args;
        int status;
        std::string says; // the start of the line on stderr
    };
    const std::vector<Case> cases = {
        // Both take longer than 20 s, each reply well inside it.
        {"recall, replies 60 ms late", 60, 0, {"recall", "--port", Dev, "3"}, cli::Success, ""},
        {"set of 180 settings", 0, 0, manySettings, cli::Success, ""},
        {"silent in the load", 0, 24, {"pull", "--port", Dev, "--out", file, "--timeout", "1"}, cli::LinkFailure,
         "zeltra pull: ran out of its 1 s without progress (--timeout) at block 24 of 39 while loading the device's "
         "settings from /dev/virtual: the device sent nothing in that time\n"},
        {"deadline", 0, 0, {"pull", "--port", Dev, "--out", file, "--deadline", "2"}, cli::LinkFailure,
         "zeltra pull: ran out of its 2 s (--deadline) at block "},
    };
    for (const Case& c : cases) {
        DeviceFaults faults;
        faults.delayMs = c.delayMs;
        device.model().setFaults(faults);
        // The hook captures c by reference and is replaced in each case. When the request for
        // block silentAt arrives, new faults silence the device and also drop the delay.
        alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
            if (kind == DeviceModel::Received::Frame && c.silentAt > 0 && isBlockRequest(bytes, c.silentAt)) {
                DeviceFaults silent;
                silent.silent = true;
                device.model().setFaults(silent);
            }
        };
        // Clearing keeps back() and the frame count below about this run only.
        framesReceived.clear();
        const std::int64_t start = clock.nowMs();

        EXPECT_EQ(run(c.args), c.status) << c.name << ": " << err.str();
        EXPECT_TRUE(err.str().starts_with(c.says)) << c.name << ": " << err.str();
        if (c.status == cli::Success) {
            // On the fixture's clock the successful runs took more than 20 s. This shows that
            // steady replies keep any single wait from ending the command.
            EXPECT_GT(clock.nowMs() - start, 20000) << c.name;
        }
        // Ended by a disconnect or, when time ran out, by the exit frame: the same bytes.
        ASSERT_FALSE(framesReceived.empty()) << c.name;
        EXPECT_EQ(framesReceived.back(), Disconnect) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
        // Exactly 180 high-cut frames means one per setting and none repeated.
        if (c.args == manySettings) {
            EXPECT_EQ(std::count_if(framesReceived.begin(), framesReceived.end(),
                                    [](const std::string& f) { return f.starts_with("A5 67 35 31 31 30 04 07 0F"); }),
                      180);
        }
    }
}

TEST_F(CliDevice, LinkFailuresEndWithStatus3QuotingTheEditorAndSayingWhatTheLineDid)
{
    struct Case {
        const char* name;
        DeviceFaults faults;
        QStringList extra;
        std::string says;
    };
    DeviceFaults silent;
    silent.silent = true;
    DeviceFaults noAck;
    noAck.noAck = true;
    DeviceFaults garbage; // what a wrong baud rate or cable makes of the replies
    garbage.garbage = true;
    const std::string loading = " loading the device's settings from /dev/virtual failed: ";
    const std::vector<Case> cases = {
        {"silent", silent, {},
         "\"连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!\"" + loading +
             "the device did not answer within the link's 101 tries"},
        {"no ack", noAck, {},
         "\"通信发生异常!\"" + loading + "the device answered the poll but not the frame that followed within the "
                                         "link's 101 tries"},
        {"garbage", garbage, {},
         "\"连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!\"" + loading +
             "the port answered only with bytes the processor never sends (33 44 33 44 33 44 33 44 and more): check "
             "that the line runs at 38400 baud 8N1 and that the cable is the processor's"},
        {"timeout", silent, {"--timeout", "1"},
         "ran out of its 1 s without progress (--timeout) while loading the device's settings from /dev/virtual: the "
         "device sent nothing in that time"},
    };
    // The regex catches two punctuation marks in a row, such as a quoted message ending in "!"
    // followed by ".". Joined message parts must not double them.
    const std::regex doubled("[.!?;:,][.!?;:,]");
    for (const Case& c : cases) {
        device.model().setFaults(c.faults);
        const std::string file = path("never.ktv3");
        EXPECT_EQ(run(QStringList{"pull", "--port", Dev, "--out", q(file)} + c.extra), cli::LinkFailure) << c.name;
        EXPECT_EQ(err.str(), "zeltra pull: " + c.says + "\n") << c.name;
        EXPECT_FALSE(std::regex_search(err.str(), doubled)) << err.str();
        // A pull that fails on the link creates no file.
        EXPECT_FALSE(fs::exists(file)) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
    }

    // With no free ports, opening COM3 fails, and the message names the device it maps to,
    // virtual3.
    port.freePorts.clear();
    EXPECT_EQ(run({"probe", "--port", "COM3"}), cli::LinkFailure);
    EXPECT_EQ(err.str(), "zeltra probe: cannot open COM3 (virtual3): scripted failure\n");
}

TEST_F(CliDevice, APortHeldByAnotherProgramIsALinkFailureNamingTheHolder)
{
    // open always fails with a Busy error whose text spans two lines. The expected stderr shows
    // the tool fitting it on one line: the "." before the newline is dropped and the break becomes
    // "; ".
    struct HeldPort : ScriptedSerialPort {
        using ScriptedSerialPort::ScriptedSerialPort;
        bool open() override { return false; }
        PortError lastError() const override
        {
            return {PortErrorKind::Busy, "/dev/ttyUSB0: in use by process 4242 (zeltra pull).\nClose that program, or "
                                         "choose another port."};
        }
    } held(clock);
    // cli::run is called directly with a platform built on held instead of the fixture's port. The
    // first argument takes the program name's place.
    cli::CliPlatform platform{clock, held, pump};
    cli::Console console{out, err, false};

    EXPECT_EQ(cli::run({"zeltra", "probe", "--port", "/dev/ttyUSB0"}, platform, console), cli::LinkFailure);
    EXPECT_EQ(err.str(), "zeltra probe: cannot open /dev/ttyUSB0: in use by process 4242 (zeltra pull); Close that "
                         "program, or choose another port.\n");
}

TEST_F(CliDevice, AStopSignalStartsNothingNewTellsAConnectedDeviceTheLinkEndsAndEndsWithItsStatus)
{
    defaultStopSignals();
    struct Case {
        int signal;
        int status;
        int atBlock; // raised when the device is asked for this block; 0: at the first poll
        std::string says;
    };
    const std::string loading = " while loading the device's settings from /dev/virtual";
    const Case cases[] = {
        {SIGINT, 130, 12, "stopped by SIGINT at block 12 of 39" + loading + "; the device was told the link ends"},
        {SIGTERM, 143, 30, "stopped by SIGTERM at block 30 of 39" + loading + "; the device was told the link ends"},
        {SIGHUP, 129, 1, "stopped by SIGHUP at block 1 of 39" + loading + "; the device was told the link ends"},
        // Before the device took the connect there is nothing to tell it.
        {SIGINT, 130, 0, "stopped by SIGINT" + loading},
    };
    for (const Case& c : cases) {
        framesReceived.clear();
        std::optional<std::size_t> raisedAt; // the frames received by then
        alsoOnReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
            // With atBlock 0 the signal is raised at the first poll, otherwise at the request for
            // that block. raisedAt makes sure it is raised only once.
            const bool now = c.atBlock == 0 ? kind == DeviceModel::Received::Poll
                                            : kind == DeviceModel::Received::Frame && isBlockRequest(bytes, c.atBlock);
            if (!now || raisedAt) return;
            // When a frame triggers the signal, one is added so that after starts past that frame.
            raisedAt = framesReceived.size() + (kind == DeviceModel::Received::Frame ? 1 : 0);
            std::raise(c.signal);
        };
        const std::string file = path("never.ktv3");
        const std::string trace = path("trace.txt");

        EXPECT_EQ(run({"pull", "--port", Dev, "--out", q(file), "--trace", q(trace)}), c.status) << c.says;
        EXPECT_EQ(err.str(), "zeltra pull: " + c.says + "\n");
        ASSERT_TRUE(raisedAt);
        // After the signal only the exit frame, written without the poll.
        const std::vector<std::string> after(framesReceived.begin() + static_cast<std::ptrdiff_t>(*raisedAt),
                                             framesReceived.end());
        // When the signal came at the first poll the connect was not taken, so nothing follows.
        // Otherwise the only thing that follows is Disconnect.
        EXPECT_EQ(after, c.atBlock == 0 ? std::vector<std::string>{} : std::vector<std::string>{Disconnect});
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(fs::exists(file));
        // The trace is complete: the goodbye, the close, the reason.
        const std::vector<std::string> lines = linesOf(readFile(trace));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(eventOf(lines.back()), "end " + c.says);
        EXPECT_EQ(eventOf(lines[lines.size() - 2]), "close");
        if (c.atBlock > 0) {
            EXPECT_EQ(eventOf(lines[lines.size() - 3]), "tx " + Disconnect);
        }
    }
}

TEST(StopSignals, TheFirstIsKeptForTheLoopTheSecondEndsTheProcessAndIgnoredOnesStayIgnored)
{
    defaultStopSignals();
    {
        cli::StopSignals stops;
        // Only one StopSignals catches at a time, so a second one made while this one exists
        // catches nothing.
        ASSERT_TRUE(stops.catching());
        EXPECT_FALSE(cli::StopSignals().catching()); // one at a time
        EXPECT_EQ(stops.take(), std::nullopt);
        std::raise(SIGTERM);
        // A raised signal makes the descriptor readable, so a poll loop can wait on it. take then
        // yields the signal once and nullopt after that.
        pollfd readable{static_cast<int>(stops.descriptor()), POLLIN, 0};
        EXPECT_EQ(::poll(&readable, 1, 0), 1);
        EXPECT_EQ(stops.take(), cli::StopSignal::Terminate);
        EXPECT_EQ(stops.take(), std::nullopt);
    }
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    // Leaving the scope gives SIGTERM back its default handling.
    EXPECT_EQ(now.sa_handler, SIG_DFL);

    // The first signal is kept for take. The second ends the process with 128 plus the signal's
    // number, here 129 for SIGHUP.
    EXPECT_EXIT(
        {
            cli::StopSignals stops;
            std::raise(SIGINT);
            std::raise(SIGHUP);
            std::exit(0);
        },
        ::testing::ExitedWithCode(129), "");
    // A signal ignored before StopSignals starts stays ignored, so take finds nothing and the
    // child exits with 0.
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN); // nohup
            cli::StopSignals stops;
            std::raise(SIGHUP);
            std::exit(stops.take() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DevicePath, ARelativePathOrANameThatExistsHereIsOpenedAsItIsAndOnlyABareUnknownNameUnderDev)
{
    const fs::path here = fs::temp_directory_path();
    const std::string existing = "zeltra-device-path-test";
    writeFile(here / existing, "");
    // A name that exists in here is joined to it, and so is a relative path with a slash even when
    // it does not exist. A bare unknown name goes under /dev. Absolute paths and anything with a
    // scheme pass unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {existing, (here / existing).string()},
        {"zeltra-no-such-port", "/dev/zeltra-no-such-port"},
        {"sub/sim.tty", (here / "sub/sim.tty").string()},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"tcp://127.0.0.1:4001", "tcp://127.0.0.1:4001"},
        {"rfc2217://[::1]:2217", "rfc2217://[::1]:2217"},
        {"udp://host:1", "udp://host:1"}, // refused when the port opens, under its own name
    };
    for (const auto& [given, opened] : cases) EXPECT_EQ(cli::devicePathFor(given, here), opened) << given;
    fs::remove(here / existing);
}

TEST_F(CliDevice, ProbePollsUntilReadyAndSendsNoFrame)
{
    ASSERT_EQ(run({"probe", "--port", Dev}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), "/dev/virtual: a processor answers\n");
    ASSERT_FALSE(port.writes.empty());
    // Probe writes only the single poll byte D7 and sends no frame.
    for (const auto& w : port.writes) EXPECT_EQ(w.bytes, Bytes{0xD7});
    EXPECT_TRUE(framesReceived.empty());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, TraceWritesEveryByteWithItsTimeUnderAHeadingToAFileOrStandardError)
{
    const std::string trace = path("cable.txt");
    ASSERT_EQ(run({"probe", "--port", Dev, "--trace", q(trace)}), cli::Success) << err.str();
    const std::vector<std::string> lines = linesOf(readFile(trace));
    // Three heading lines come first, then one timed event per line. The times must never
    // decrease.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(# zeltra trace \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC)")))
        << lines[0];
    EXPECT_EQ(lines[1], "# zeltra probe --port /dev/virtual --trace " + trace);
    EXPECT_EQ(lines[2], "# port /dev/virtual at 38400,n,8,1");
    double last = -1;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const double seconds = std::stod(lines[i]);
        EXPECT_GE(seconds, last) << lines[i];
        last = seconds;
    }
    EXPECT_EQ(eventOf(lines[3]), "open");
    EXPECT_EQ(eventOf(lines[4]), "settings 38400,n,8,1");
    EXPECT_EQ(eventOf(lines[5]), "tx D7");
    EXPECT_EQ(eventOf(lines[6]), "rx 5A 79");
    EXPECT_EQ(eventOf(lines.back()), "close");

    // "-": the same lines on stderr, where the failure line then ends them.
    device.model().setFaults({.silent = true});
    // With "-" the trace goes to stderr: three headings, open and settings, then tx D7 at index 5.
    // The last lines are close and then the failure line.
    EXPECT_EQ(run({"probe", "--port", Dev, "--trace", "-"}), cli::LinkFailure);
    const std::vector<std::string> said = linesOf(err.str());
    ASSERT_GE(said.size(), 6u);
    EXPECT_EQ(said[2], "# port /dev/virtual at 38400,n,8,1");
    EXPECT_EQ(eventOf(said[5]), "tx D7");
    EXPECT_EQ(eventOf(said[said.size() - 2]), "close");
    EXPECT_TRUE(said.back().starts_with("zeltra probe: \"连接设备失败")) << said.back();
}

TEST_F(CliDevice, ArgumentsThatMakeNoCommandAreUsageErrorsOnOneLine)
{
    const QStringList cases[] = {
        {},
        {"frob"},
        {"pull", "--out", "f"},
        {"pull", "--port", "x"},
        {"pull", "--port", "x", "--out", "f", "--timeout", "0"},
        {"pull", "--port", "x", "--out", "f", "--timeout", "soon"},
        {"pull", "--port", "x", "--out", "f", "--deadline", "-1"},
        {"pull", "--port", "x", "--out", "f", "extra"},
        {"pull", "--port", "x", "--out", "f", "--bogus"},
        {"set", "--port", "x"},
        {"show"},
        {"diff", "a"},
        {"ports", "x"},
    };
    for (const QStringList& args : cases) {
        // Each refusal must fit on exactly one line, and none of them may open a port.
        EXPECT_EQ(run(args), cli::UsageError) << args.join(' ').toStdString();
        const std::string said = err.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_TRUE(port.openAttempts.empty());

    for (const char* command :
         {"pull", "push", "verify", "store", "recall", "set", "show", "diff", "bulk", "ports", "probe"}) {
        // Every command answers --help with its own usage line on stdout and status Success.
        EXPECT_EQ(run({command, "--help"}), cli::Success) << command;
        EXPECT_TRUE(out.str().starts_with(std::string("Usage: zeltra ") + command)) << out.str();
    }
    EXPECT_EQ(run({"--help"}), cli::Success);
    EXPECT_TRUE(contains(out.str(), "probe --port DEV"));
}

TEST_F(CliDevice, PortsListsTheSixteenComNumbersWithTheirDevices)
{
    ASSERT_EQ(run({"ports"}), cli::Success);
    std::string expected;
    // The listing shows the sixteen numbers 1 to 16, each as COMn, a tab, and virtualn.
    for (int n = 1; n <= 16; ++n) expected += "COM" + std::to_string(n) + "\tvirtual" + std::to_string(n) + "\n";
    EXPECT_EQ(out.str(), expected);
}

} // namespace
} // namespace zeltra::testing
