// The built `zeltra` against zeltra-sim over real pseudo-terminals: the Qt event loop, the
// Qt serial port and the process's own arguments, outputs and exit statuses.
#include "../CliFixture.h"
#include "../../e2e/Ser2net.h"

#include "cli/PresetReport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace zeltra::testing {
namespace {

// Builds on first call the one QCoreApplication the test binary needs. argc and argv are static
// because Qt requires them to stay valid for the whole life of the application.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "zeltra_cli_e2e_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// zeltra-sim on a pty; its log (stderr) goes to a file, so that a long run never blocks on a
// full pipe.
class Sim {
public:
    // The simulator prints its device path as the first line of its standard output. If it does
    // not start, or no full line arrives within a 5 s wait, device_ stays empty, and each test
    // asserts against that.
    Sim(const QStringList& args, const fs::path& log)
    {
        process_.setProgram(QStringLiteral(ZELTRA_SIM_PATH));
        process_.setArguments(args);
        process_.setStandardErrorFile(QString::fromStdString(log.string()));
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        // waitForReadyRead can return on part of a line, so the loop waits until a whole line is
        // buffered.
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        device_ = process_.readLine().trimmed();
    }
    ~Sim()
    {
        // Asks the simulator to end and kills it if it has not ended within 5 s. The last wait
        // reaps it before the next test starts.
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    const QString& device() const { return device_; }

private:
    QProcess process_;
    QString device_;
};

// status stays -1 unless the program exited normally, so a test that expects 0 also fails on a
// crash.
struct Outcome {
    bool finished = false;
    int status = -1;
    std::string out, err;
};

// Runs the built zeltra, for at most 60 s, and keeps both outputs. When folder is given it becomes
// the working directory, so relative port paths resolve against it.
Outcome zeltra(const QStringList& args, const fs::path& folder = {})
{
    QProcess process;
    if (!folder.empty()) process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral(ZELTRA_CLI_PATH), args);
    Outcome run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) process.kill();
    // The exit code counts only for a normal exit; a crash leaves -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Each test gets a fresh folder from mkdtemp, and TearDown removes it. SetUp first makes sure the
// Qt application exists before any QProcess is used.
struct CliOverPty : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        application();
        std::string pattern = (fs::temp_directory_path() / "zeltra-cli-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // path gives a file in the folder as a QString for command arguments; file gives the same path
    // as a std::string for the fixture's file helpers.
    QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(CliOverPty, PullFromAKnownStateWritesWhatTheEditorsWriterWrites)
{
    std::string error;
    const DeviceState known = DeviceState::factoryEffect(3);
    ASSERT_TRUE(known.saveFile(file("state.txt"), error)) << error;
    Sim sim({"--state", path("state.txt")}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    const Outcome pull = zeltra({"pull", "--port", sim.device(), "--out", path("room.ktv3")});
    ASSERT_TRUE(pull.finished);
    EXPECT_EQ(pull.status, 0) << pull.err;
    // A successful pull writes only the file and nothing on either output.
    EXPECT_EQ(pull.out, "");
    EXPECT_EQ(pull.err, "");
    // The expected bytes are what the editor's writer produces for the same state, so the command
    // and the editor must agree byte for byte.
    EXPECT_EQ(readFile(dir / "room.ktv3"), editorFileFor(known));
}

// The simulator garbles the first download; the push reads the processor back over the same pty,
// closed and opened again as the window's disconnect and connect do, and downloads again.
TEST_F(CliOverPty, PushThenPullGivesTheFileBack)
{
    std::ofstream(dir / "effect.ktv3", std::ios::binary) << editorFileFor(DeviceState::factoryEffect(5));
    // With --log the simulator records the frames it takes as "frame  " lines, which the count
    // below reads.
    Sim sim({"--corrupt-download", "1", "--log"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    const Outcome push = zeltra({"push", "--port", sim.device(), path("effect.ktv3")});
    ASSERT_EQ(push.status, 0) << push.err;
    EXPECT_EQ(push.err, "");
    // The connect, and one after each of the two downloads.
    const std::string log = readFile(dir / "sim.log");
    const std::string connect = "frame  A5 67 35 31 31 30 02 01 7F\n";
    std::size_t connects = 0;
    // Each search starts one past the last match, so every occurrence of the connect frame is
    // counted once.
    for (std::size_t at = log.find(connect); at != std::string::npos; at = log.find(connect, at + 1))
        ++connects;
    EXPECT_EQ(connects, 3u) << log;
    const Outcome pull = zeltra({"pull", "--port", sim.device(), "--out", path("back.ktv3")});
    ASSERT_EQ(pull.status, 0) << pull.err;
    EXPECT_EQ(readFile(dir / "back.ktv3"), readFile(dir / "effect.ktv3"));
    // The file read back must differ from the start values, so the equality above shows that the
    // push took hold and is not two default files agreeing.
    EXPECT_NE(readFile(dir / "back.ktv3"), editorFileFor(DeviceState::startValues()));
}

TEST_F(CliOverPty, SetSendsOneFrameOfEachFamilyThenStoreAndRecallBringTheSettingsBack)
{
    Sim sim({"--log"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    // Setting, and the frame the simulator must log for it.
    const std::pair<const char*, const char*> families[] = {
        {"HcSlide1(3)=450", "A5 67 35 31 31 30 04 07 0F 00 32"},        // two bytes from a value box
        {"MdSlide1(0)=50", "A5 67 35 31 31 30 03 02 02 32"},            // a slider's position
        {"ySlide1(1)=30", "A5 67 35 31 31 30 03 03 04 1E"},             // the item names the level
        {"Command3=0", "A5 67 35 31 31 30 03 02 08 00"},                // a switch
        {"List2=房间 B", "A5 67 35 31 31 30 03 07 02 03"},              // a list entry
        {"ctSlide1(1)=30", "A5 67 35 31 31 30 03 07 09 46"},            // 100 minus the position
        {"ucSlider1(4).Q=1.4", "A5 67 35 31 31 30 07 02 01 04 0E 78"},  // an EQ band
        {"ucSlider1(4).db=-3.5", "A5 67 35 31 31 30 07 02 01 04 0E 55"},
        {"Command22=click", "A5 67 35 31 31 30 03 04 06 00"},           // an EQ group's reset
        {"Check2(0)=on", nullptr},                                      // the lock panel's box: no frame
        {"Command25=click", "A5 67 35 31 31 30 07 08 0C 7F 00 00 00 00"}, // the panel lock
    };
    // All the settings go to one invocation, in the array's order.
    QStringList args{"set", "--port", sim.device()};
    for (const auto& [setting, frame] : families) args << QString::fromUtf8(setting);
    const Outcome set = zeltra(args);
    ASSERT_EQ(set.status, 0) << set.err;

    const std::string log = readFile(dir / "sim.log");
    // Each search resumes at the previous match, so the frames must appear in the log in the same
    // order as the settings. A null frame is skipped because that setting sends none.
    std::size_t at = 0;
    for (const auto& [setting, frame] : families) {
        if (!frame) continue;
        const std::size_t found = log.find(std::string("frame  ") + frame, at);
        ASSERT_NE(found, std::string::npos) << setting << " in order, in:\n" << log.substr(at, 2000);
        at = found;
    }

    const Outcome store = zeltra({"store", "--port", sim.device(), "3"});
    ASSERT_EQ(store.status, 0) << store.err;
    // The store prints its confirmation on standard output exactly as shown.
    EXPECT_EQ(store.out, "当前数据已保存到模式3\n");
    const Outcome recall = zeltra({"recall", "--port", sim.device(), "3", "--out", path("mode3.ktv3")});
    ASSERT_EQ(recall.status, 0) << recall.err;
    // Slot 3 held the start settings until the store.
    const cli::CheckedPreset mode3 = cli::checkPreset(file("mode3.ktv3"));
    ASSERT_TRUE(mode3.complete()) << mode3.refusal();
    EXPECT_EQ(mode3.values[138 - 1], "450");
    EXPECT_EQ(mode3.values[42 - 1], "50");
    EXPECT_EQ(mode3.values[166 - 1], "房间 B");
    EXPECT_EQ(mode3.values[14 - 1], "-3.5");
    EXPECT_EQ(mode3.values[15 - 1], "1.4");
}

TEST_F(CliOverPty, ASilentSimulatorMakesPullEndWithStatus3WithinItsTimeout)
{
    // With the simulator silent and --timeout 1, the pull must give up with status 3 and name its
    // 1 s limit in the message.
    Sim sim({"--silent"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    const Outcome pull = zeltra({"pull", "--port", sim.device(), "--out", path("never.ktv3"), "--timeout", "1"});
    ASSERT_TRUE(pull.finished);
    EXPECT_EQ(pull.status, 3);
    EXPECT_NE(pull.err.find("ran out of its 1 s without progress (--timeout) while loading"), std::string::npos)
        << pull.err;
    // A failed pull leaves no partial output file behind.
    EXPECT_FALSE(fs::exists(dir / "never.ktv3"));
}

TEST_F(CliOverPty, ARefusedFileMakesPushEndWithStatus4WithoutOpeningThePort)
{
    Sim sim({"--log"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());
    // The file's first line is "EQ4.0" instead of the "EQ5.0" the push expects.
    std::ofstream(dir / "bad.ktv3", std::ios::binary) << "EQ4.0\r\n";

    const Outcome push = zeltra({"push", "--port", sim.device(), path("bad.ktv3")});
    EXPECT_EQ(push.status, 4);
    EXPECT_NE(push.err.find("line 1 is not \"EQ5.0\""), std::string::npos) << push.err;

    // The simulator logs every open of its device; a probe after the push opens it once.
    const Outcome probe = zeltra({"probe", "--port", sim.device()});
    ASSERT_EQ(probe.status, 0) << probe.err;
    std::istringstream log(readFile(dir / "sim.log"));
    int opens = 0;
    // Each log line that holds " open " adds one, because the bool converts to 0 or 1. A single
    // open in all belongs to the probe, so the refused push never opened the device.
    for (std::string line; std::getline(log, line);) opens += line.find(" open ") != std::string::npos;
    EXPECT_EQ(opens, 1);
}

TEST_F(CliOverPty, ARecallWithEveryReplySixtyMillisecondsLateSucceedsWithTheDefaultTimeout)
{
    // With --delay 60 every reply comes 60 ms late. The recall must still succeed and write
    // nothing on standard error.
    Sim sim({"--delay", "60"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    // The connect's load, the recall's and the disconnect take well over 20 s at this pace.
    const Outcome recall = zeltra({"recall", "--port", sim.device(), "3"});
    ASSERT_TRUE(recall.finished);
    EXPECT_EQ(recall.status, 0) << recall.err;
    EXPECT_EQ(recall.err, "");
}

TEST_F(CliOverPty, SigintDuringTheLoadTellsTheDeviceTheLinkEndsCompletesTheTraceAndEndsWith130)
{
    // As a shell's foreground job gets them: a run of this test in a script's background would
    // hand SIGINT on ignored.
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
    Sim sim({"--log"}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());
    const fs::path trace = dir / "trace.txt";

    QProcess pull;
    pull.start(QStringLiteral(ZELTRA_CLI_PATH), {"pull", "--port", sim.device(), "--out", path("never.ktv3"),
                                                 "--trace", QString::fromStdString(trace.string())});
    ASSERT_TRUE(pull.waitForStarted(5000));
    // The trace is written as the load goes: block 5 shows there while the command still runs.
    bool seenLive = false;
    while (!seenLive && !pull.waitForFinished(20)) seenLive = readFile(trace).find(" rx 10 05 ") != std::string::npos;
    ASSERT_TRUE(seenLive) << readFile(trace);
    ASSERT_EQ(::kill(static_cast<pid_t>(pull.processId()), SIGINT), 0);
    ASSERT_TRUE(pull.waitForFinished(10000));
    EXPECT_EQ(pull.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus SIGINT's number 2, the shell's code for a death by that signal. Because the
    // exit is reported as normal, zeltra catches the signal and exits by itself with that code.
    EXPECT_EQ(pull.exitCode(), 130) << pull.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(dir / "never.ktv3"));

    std::vector<std::string> lines;
    std::istringstream in(readFile(trace));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The trace must end with three lines in order: the exit frame sent, the close, and an end
    // line naming SIGINT and the block reached.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines.back().find(" end stopped by SIGINT at block "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("; the device was told the link ends"), std::string::npos) << lines.back();
    EXPECT_NE(lines[lines.size() - 2].find(" close"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines[lines.size() - 3].find(" tx A5 67 35 31 31 30 02 01 00"), std::string::npos);
    // The simulator took the exit frame after the load's last request; it closes its side last.
    std::string log;
    // Reads the simulator's log up to 100 times, 20 ms apart, until the log shows its side closed.
    for (int i = 0; i < 100 && log.find(" closed") == std::string::npos; ++i) {
        QThread::msleep(20);
        log = readFile(dir / "sim.log");
    }
    const std::size_t exit = log.rfind("frame  A5 67 35 31 31 30 02 01 00");
    ASSERT_NE(exit, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    // After the last exit frame, the log must hold no frame that starts with those bytes followed
    // by 05, so no request went out after it.
    EXPECT_EQ(log.find("frame  A5 67 35 31 31 30 05", exit), std::string::npos);
}

TEST_F(CliOverPty, SigtermDuringARoomListsPullTellsEveryRoomTheLinkEnds)
{
    // Restores the default handlers, as in the SIGINT test.
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
    Sim first({"--log"}, dir / "first.log");
    Sim second({"--log"}, dir / "second.log");
    ASSERT_FALSE(first.device().isEmpty());
    ASSERT_FALSE(second.device().isEmpty());
    // A two-room list, with each room on its own simulator.
    std::ofstream(dir / "rooms.txt") << "101 " << first.device().toStdString() << "\n大包厢1 "
                                     << second.device().toStdString() << "\n";

    QProcess pull;
    // With --rooms, --out-dir and --trace take folders, and each room's trace file is named after
    // the room, as the wait below shows.
    pull.start(QStringLiteral(ZELTRA_CLI_PATH), {"pull", "--rooms", path("rooms.txt"), "--out-dir", path("backup"),
                                                 "--trace", path("traces")});
    ASSERT_TRUE(pull.waitForStarted(5000));
    bool loading = false;
    // Waits until the second room's trace shows block 5 before sending the signal.
    while (!loading && !pull.waitForFinished(20))
        loading = readFile(dir / "traces" / "大包厢1.trace").find(" rx 10 05 ") != std::string::npos;
    ASSERT_TRUE(loading);
    ASSERT_EQ(::kill(static_cast<pid_t>(pull.processId()), SIGTERM), 0);
    ASSERT_TRUE(pull.waitForFinished(10000));
    // 143 is 128 plus SIGTERM's number 15.
    EXPECT_EQ(pull.exitCode(), 143) << pull.readAllStandardError().toStdString();
    const std::string out = pull.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("101 " + first.device().toStdString() + " failed with status 143"), std::string::npos) << out;
    EXPECT_NE(out.find("大包厢1 " + second.device().toStdString() + " failed with status 143"), std::string::npos)
        << out;
    // Each room is reported with status 143, and the summary counts both rooms as failed.
    EXPECT_NE(out.find("0 ok, 2 failed\n"), std::string::npos) << out;
    for (const char* log : {"first.log", "second.log"}) {
        std::string said;
        // Each simulator gets up to 2 s, in 20 ms steps, to log the exit frame.
        for (int i = 0; i < 100 && said.find("frame  A5 67 35 31 31 30 02 01 00") == std::string::npos; ++i) {
            QThread::msleep(20);
            said = readFile(dir / log);
        }
        EXPECT_NE(said.find("frame  A5 67 35 31 31 30 02 01 00"), std::string::npos) << log;
    }
}

TEST_F(CliOverPty, TheTraceGoesToStandardErrorWithADash)
{
    Sim sim({}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    // A trace path of "-" sends the trace to standard error. It starts with a "# port" line that
    // names the port and its 38400,n,8,1 settings.
    const Outcome probe = zeltra({"probe", "--port", sim.device(), "--trace", "-"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.err.find("# port " + sim.device().toStdString() + " at 38400,n,8,1\n"), std::string::npos)
        << probe.err;
    EXPECT_NE(probe.err.find(" tx D7\n"), std::string::npos) << probe.err;
    EXPECT_NE(probe.err.find(" rx 5A 79\n"), std::string::npos) << probe.err;
}

TEST_F(CliOverPty, APortPathRelativeToTheFolderIsOpenedAsItIsAndOnlyAnUnknownBareNameUnderDev)
{
    // --link puts a link to the pty at sim.tty in the test folder, and zeltra runs in that folder,
    // so "sim.tty" resolves only relative to the working directory.
    Sim sim({"--link", path("sim.tty")}, dir / "sim.log");
    ASSERT_FALSE(sim.device().isEmpty());

    const Outcome probe = zeltra({"probe", "--port", "sim.tty"}, dir);
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "sim.tty: a processor answers\n");

    const Outcome missing = zeltra({"probe", "--port", "zeltra-no-such-port"}, dir);
    EXPECT_EQ(missing.status, 3);
    // A bare name that is not found is tried under /dev, and the failure to open it ends the probe
    // with status 3.
    EXPECT_TRUE(missing.err.starts_with("zeltra probe: cannot open /dev/zeltra-no-such-port: ")) << missing.err;
}

// Whether a trace holds a line of bytes in that direction with the byte FF among them.
bool tracedFF(const std::string& trace, const std::string& direction)
{
    // Looks for the direction word with a space on each side, then for FF as a spaced byte after
    // it or at the end of the line. For example, " rx 5A FF" matches through the end-of-line test.
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" " + direction + " ");
        if (at != std::string::npos && (line.find(" FF ", at) != std::string::npos || line.ends_with(" FF")))
            return true;
    }
    return false;
}

// The Debian package's serial device server in front of the simulator's pty, raw and with the
// COM port control option, with the byte FF in the traffic both ways.
TEST_F(CliOverPty, PullAndPushReachTheSimulatorThroughSer2netRawAndWithRfc2217)
{
    // The test is skipped rather than failed when the ser2net binary is missing.
    if (!ser2netInstalled())
        GTEST_SKIP() << Ser2netPath << " is missing: apt-get install ser2net (tools/test.sh installs it)";
    std::string error;
    const DeviceState known = DeviceState::factoryEffect(3);
    ASSERT_TRUE(known.saveFile(file("state.txt"), error)) << error;
    std::ofstream(dir / "effect.ktv3", std::ios::binary) << editorFileFor(DeviceState::factoryEffect(5));

    // Each scheme gets its own simulator, log and server folder.
    for (const std::string scheme : {"tcp", "rfc2217"}) {
        SCOPED_TRACE(scheme);
        Sim sim({"--state", path("state.txt")}, dir / (scheme + "-sim.log"));
        ASSERT_FALSE(sim.device().isEmpty());
        // A server of its own: one that served another connection holds the device a while longer.
        const fs::path serverDir = dir / scheme;
        fs::create_directory(serverDir);
        // The server fronts the simulator's pty for this one scheme, and portName gives the
        // address that zeltra opens for it.
        Ser2net server(sim.device().toStdString(), {scheme}, QString::fromStdString(serverDir.string()));
        ASSERT_TRUE(server.ready()) << server.output().toStdString();
        const QString port = QString::fromStdString(server.portName(scheme));

        const Outcome pull =
            zeltra({"pull", "--port", port, "--out", path(scheme + ".ktv3"), "--trace", path(scheme + "-pull.trace")});
        ASSERT_EQ(pull.status, 0) << pull.err;
        EXPECT_EQ(readFile(dir / (scheme + ".ktv3")), editorFileFor(known));
        // FF is the telnet command byte that RFC 2217 escapes, so finding it in both directions
        // checks that such data passes through intact.
        EXPECT_TRUE(tracedFF(readFile(dir / (scheme + "-pull.trace")), "rx")) << "no FF came from the device";

        const Outcome push = zeltra({"push", "--port", port, path("effect.ktv3"), "--trace", path(scheme + "-push.trace")});
        ASSERT_EQ(push.status, 0) << push.err;
        EXPECT_TRUE(tracedFF(readFile(dir / (scheme + "-push.trace")), "tx")) << "no FF went to the device";
        const Outcome back = zeltra({"pull", "--port", port, "--out", path(scheme + "-back.ktv3")});
        ASSERT_EQ(back.status, 0) << back.err;
        // Pull, push and pull again must return the pushed file exactly through the server.
        EXPECT_EQ(readFile(dir / (scheme + "-back.ktv3")), readFile(dir / "effect.ktv3"));
    }
}

} // namespace
} // namespace zeltra::testing
