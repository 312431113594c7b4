#include "CliFixture.h"

#include "cli/PresetReport.h"

#include <algorithm>

namespace zeltra::testing {
namespace {

const std::string Disconnect = "A5 67 35 31 31 30 02 01 00";
const QString Dev = QStringLiteral("/dev/virtual");

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct CliDevice : CliFixture {
    void SetUp() override
    {
        CliFixture::SetUp();
        recordFrames();
    }
    // The frames after the connect load (whose last request is block 0x27).
    std::vector<std::string> framesAfterLoad() const
    {
        const auto last = std::find(framesReceived.rbegin(), framesReceived.rend(),
                                    "A5 67 35 31 31 30 05 00 00 10 27 08");
        return {last.base(), framesReceived.end()};
    }
};

TEST_F(CliDevice, PullWritesWhatTheWindowsSaveWritesAfterAConnectAndDisconnects)
{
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
    device.model().onReceived = [&](DeviceModel::Received kind, const Bytes& bytes) {
        if (kind == DeviceModel::Received::Frame && bytes.size() > 10 && bytes[10] == 0x27) loaded = true;
        if (kind == DeviceModel::Received::Poll && loaded) {
            DeviceFaults silent;
            silent.silent = true;
            device.model().setFaults(silent);
        }
    };
    const std::string file = path("room.ktv3");

    EXPECT_EQ(run({"pull", "--port", Dev, "--out", q(file)}), cli::LinkFailure);
    EXPECT_TRUE(contains(err.str(), "操  作  失  败!: disconnecting from /dev/virtual failed")) << err.str();
    EXPECT_EQ(readFile(file), editorFileFor(DeviceState::startValues()));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, RepliesLostOnTheLineAreRepeatedRatherThanEndingTheCommand)
{
    DeviceFaults faults;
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
    EXPECT_EQ(state.get("HcSlide1(3)"), 50);
    EXPECT_EQ(state.get("List2"), 3);
    EXPECT_EQ(state.get("M_VSlide1"), 40);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, ASettingOutsideTheRangeLeftByTheLoadAndEarlierSettingsIsRefusedBeforeItIsApplied)
{
    // The effect maximum volume sets the effect volume's upper end.
    ASSERT_EQ(run({"set", "--port", Dev, "ctSlide11=20", "ctSlide1(0)=30", "M_VSlide1=10"}), cli::UsageError);
    EXPECT_EQ(err.str(), "zeltra set: ctSlide1(0)=30: ctSlide1(0) takes a whole number from 0 to 20\n");
    EXPECT_EQ(device.model().state().get("ctSlide11"), 20);
    EXPECT_NE(device.model().state().get("M_VSlide1"), 10);
    // The link is left as it should be.
    EXPECT_EQ(framesAfterLoad(), (std::vector<std::string>{"A5 67 35 31 31 30 03 08 0A 14", Disconnect}));
}

TEST_F(CliDevice, SettingsTheWindowCannotTakeAreRefusedBeforeThePortIsOpened)
{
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
    writeFile(bad, "EQ5.0\r\n1\r\n");

    EXPECT_EQ(run({"push", "--port", Dev, q(bad)}), cli::FileRefused);
    EXPECT_TRUE(contains(err.str(), "the file ends before line 3")) << err.str();
    EXPECT_TRUE(port.openAttempts.empty());

    ASSERT_EQ(run({"push", "--port", Dev, q(file)}), cli::Success) << err.str();
    EXPECT_EQ(device.model().lastBulkFrame(), cli::checkPreset(file).bulkFrame);
    // A copy takes the line longer than the bulk sender's interval, so a second may go out
    // before the acknowledgement arrives; then the disconnect.
    const std::vector<std::string> after = framesAfterLoad();
    ASSERT_GE(after.size(), 2u);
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
    EXPECT_EQ(device.model().mode(2).payload(0x20), DeviceState::factoryEffect(3).payload(0x20));
    const std::size_t opened = port.openAttempts.size();

    for (const char* slot : {"9", "0", "abc"}) {
        EXPECT_EQ(run({"store", "--port", Dev, slot}), cli::UsageError) << slot;
        EXPECT_TRUE(contains(err.str(), "对不起,你要保存的位置无效")) << err.str();
    }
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

    for (const char* mode : {"0", "17", "x"}) EXPECT_EQ(run({"recall", "--port", Dev, mode}), cli::UsageError);
}

TEST_F(CliDevice, LinkFailuresEndWithStatus3AndTheEnginesMessage)
{
    struct Case {
        const char* name;
        DeviceFaults faults;
        QStringList extra;
        const char* says;
    };
    DeviceFaults silent;
    silent.silent = true;
    DeviceFaults noAck;
    noAck.noAck = true;
    const std::vector<Case> cases = {
        {"silent", silent, {}, "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!: loading"},
        {"no ack", noAck, {}, "通信发生异常!: loading"},
        {"timeout", silent, {"--timeout", "1"}, "no answer within the 1 s of --timeout while loading"},
    };
    for (const Case& c : cases) {
        device.model().setFaults(c.faults);
        const std::string file = path("never.ktv3");
        EXPECT_EQ(run(QStringList{"pull", "--port", Dev, "--out", q(file)} + c.extra), cli::LinkFailure) << c.name;
        EXPECT_TRUE(contains(err.str(), c.says)) << c.name << ": " << err.str();
        EXPECT_FALSE(fs::exists(file)) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
    }

    port.freePorts.clear();
    EXPECT_EQ(run({"probe", "--port", "COM3"}), cli::LinkFailure);
    EXPECT_EQ(err.str(), "zeltra probe: scripted failure: cannot open the port\n");
}

TEST_F(CliDevice, ProbePollsUntilReadyAndSendsNoFrame)
{
    ASSERT_EQ(run({"probe", "--port", Dev}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), "/dev/virtual: a processor answers\n");
    ASSERT_FALSE(port.writes.empty());
    for (const auto& w : port.writes) EXPECT_EQ(w.bytes, Bytes{0xD7});
    EXPECT_TRUE(framesReceived.empty());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliDevice, TraceWritesEveryByteWithItsTime)
{
    const std::string trace = path("cable.txt");
    ASSERT_EQ(run({"probe", "--port", Dev, "--trace", q(trace)}), cli::Success) << err.str();
    std::istringstream in(readFile(trace));
    std::vector<std::string> events;
    double last = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double seconds = 0;
        std::string what;
        fields >> seconds >> what;
        EXPECT_GE(seconds, last) << line;
        last = seconds;
        std::string rest;
        std::getline(fields, rest);
        events.push_back(what + rest);
    }
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], "open");
    EXPECT_EQ(events[1], "settings 38400,n,8,1");
    EXPECT_EQ(events[2], "tx D7");
    EXPECT_EQ(events[3], "rx 5A 79");
    EXPECT_EQ(events.back(), "close");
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
        {"pull", "--port", "x", "--out", "f", "extra"},
        {"pull", "--port", "x", "--out", "f", "--bogus"},
        {"set", "--port", "x"},
        {"show"},
        {"diff", "a"},
        {"ports", "x"},
    };
    for (const QStringList& args : cases) {
        EXPECT_EQ(run(args), cli::UsageError) << args.join(' ').toStdString();
        const std::string said = err.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_TRUE(port.openAttempts.empty());

    for (const char* command : {"pull", "push", "store", "recall", "set", "show", "diff", "bulk", "ports", "probe"}) {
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
    for (int n = 1; n <= 16; ++n) expected += "COM" + std::to_string(n) + "\tvirtual" + std::to_string(n) + "\n";
    EXPECT_EQ(out.str(), expected);
}

} // namespace
} // namespace zeltra::testing
