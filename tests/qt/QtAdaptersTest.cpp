/*
 * Tests the Qt adapters against real endpoints. A pseudo-terminal plays the serial device, so
 * QtSerialPort's opening, settings, reads, writes, clearing, busy detection and error reports are
 * all checked from the device's side. The pure helpers (settings parsing, lock-list parsing,
 * failure mapping and filter conversion) are called directly. QtScheduler tests drive timers and
 * posted work through the shared QApplication. QtDialogs tests answer real modal dialogs with a
 * polling timer that is armed before the blocking call. Each fixture creates the application once
 * per suite, before any port or widget exists.
 */
#include "QtTestApp.h"
#include "link/PortErrorDetails.h"
#include "qt/QtDialogs.h"
#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "qt/Translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace zeltra {
namespace {

// One application for the whole binary, whichever test needs it first.
// A pseudo-terminal pair: the port under test opens the slave by its path, the test plays
// the device on the master.
class Pty {
public:
    // Opens the pair in raw mode so the line discipline neither echoes nor translates bytes. If
    // openpty fails, path_ stays empty, and the fixture's SetUp turns that into a fatal failure.
    // The master is made non-blocking so a read or write on it returns instead of waiting.
    Pty()
    {
        termios raw{};
        ::cfmakeraw(&raw);
        // openpty writes the slave's path into this zeroed buffer. path_ copies it only after
        // success.
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
        path_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    // Both ends close here. closeMaster is a no-op when a test has already closed the master.
    ~Pty()
    {
        closeMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    // Resetting to -1 lets the destructor and repeated calls skip a second close. Closing the
    // master is how the hang-up test pulls the cable.
    void closeMaster()
    {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void send(const Bytes& bytes) const
    {
        // The whole buffer must go in one write, so a short write fails the test instead of
        // silently dropping bytes.
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the port wrote, once count bytes are there (or a second has passed).
    Bytes receive(std::size_t count) const
    {
        Bytes got;
        // Makes up to 100 rounds of a 10 ms poll, roughly one second in all, and stops as soon as
        // count bytes are in. One read can overshoot count, and a timeout returns whatever
        // arrived. For example, a nine-byte frame that lands at once is taken in the first round.
        for (int round = 0; round < 100 && got.size() < count; ++round) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    // Whether bytes the device sent wait in the system's queue of the port's side.
    bool portSideHasInput() const
    {
        // Polls the slave descriptor Pty keeps open itself, waiting up to a second. Tests use this
        // to be sure sent bytes reached the port's side before they act.
        pollfd p{slave_, POLLIN, 0};
        return ::poll(&p, 1, 1000) == 1;
    }

private:
    // -1 marks a descriptor as not open, which closeMaster and the destructor test for.
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Members are built as pty, scheduler, port and destroyed in reverse, so the port closes before
// the pty's descriptors do.
class QtSerialPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureQtApp(); }
    void SetUp() override
    {
        // The assertion ends the test before the port is pointed at an empty path.
        ASSERT_FALSE(pty.path().empty()) << "openpty failed";
        port.setDevicePath(pty.path());
    }

    Pty pty;
    QtScheduler scheduler;
    QtSerialPort port;
};

// The text is "baud,parity,data,stop". The parity letter is case-insensitive, spaces after commas
// are accepted, and stop bits may be 1, 1.5 or 2.
TEST(QtSerialPortSettingsTest, ParsesTheSettingsText)
{
    using P = QSerialPort;
    struct Case {
        const char* text;
        qint32 baud;
        P::Parity parity;
        P::DataBits data;
        P::StopBits stop;
    };
    const Case good[] = {
        {"38400,n,8,1", 38400, P::NoParity, P::Data8, P::OneStop},
        {"9600,E,7,2", 9600, P::EvenParity, P::Data7, P::TwoStop},
        {"1200,o,5,1.5", 1200, P::OddParity, P::Data5, P::OneAndHalfStop},
        {"115200, m, 6, 1", 115200, P::MarkParity, P::Data6, P::OneStop},
        {"300,s,8,2", 300, P::SpaceParity, P::Data8, P::TwoStop},
    };
    for (const Case& c : good) {
        const auto s = QtSerialPort::parseLineSettings(c.text);
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->baud, c.baud) << c.text;
        EXPECT_EQ(s->parity, c.parity) << c.text;
        EXPECT_EQ(s->dataBits, c.data) << c.text;
        EXPECT_EQ(s->stopBits, c.stop) << c.text;
    }
    // Refuses an unknown parity letter, 9 data bits, a non-numeric, zero or negative baud, a
    // missing or extra field, 3 stop bits, an empty text and a multi-letter parity.
    for (const char* bad : {"38400,x,8,1", "38400,n,9,1", "fast,n,8,1", "38400,n,8", "38400,n,8,3",
                            "0,n,8,1", "38400,n,8,1,", "", "-9600,n,8,1", "38400,no,8,1"})
        EXPECT_FALSE(QtSerialPort::parseLineSettings(bad)) << bad;
}

// A pseudo-terminal keeps 8 data bits without parity whatever it is told, so the device
// shows the speed, the stop bits and the flow control.
TEST_F(QtSerialPortTest, AppliesLineSettingsToTheDevice)
{
    struct Case {
        const char* settings;
        speed_t speed;
        bool twoStop;
    };
    const Case cases[] = {
        {"38400,n,8,1", B38400, false},
        {"9600,n,8,2", B9600, true},
        {"19200,N,8,1", B19200, false},
    };
    // The port opens once, and every case is applied to the already-open line.
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    for (const Case& c : cases) {
        PortSettings settings;
        settings.settings = c.settings;
        ASSERT_TRUE(port.applySettings(settings)) << c.settings << ": " << port.lastError().detail;
        termios t{};
        // Reads the attributes through the master, which shows what the port set on its side.
        ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.settings;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop) << c.settings;
        // Neither hardware nor software flow control may be left on.
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << c.settings;
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << c.settings;
    }
    PortSettings bad;
    bad.settings = "38400,n,9,1";
    // A text the parser refuses makes applySettings fail even on an open port.
    EXPECT_FALSE(port.applySettings(bad));
}

TEST_F(QtSerialPortTest, SettingsAppliedWhileClosedTakeEffectAtOpen)
{
    // The port list applies the configuration first and opens afterwards.
    PortSettings settings;
    settings.settings = "9600,n,8,2";
    // Applying to a closed port still succeeds, and open must then carry the speed and two stop
    // bits to the line.
    ASSERT_TRUE(port.applySettings(settings));
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(QtSerialPortTest, AFrameWrittenJustBeforeCloseReachesTheDevice)
{
    // The exit frame: written once, then the port closes at once.
    const Bytes frame{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0x02, 0x01, 0x00};
    // close comes straight after write, so pending output must not be dropped. receive allows up
    // to a second for all nine bytes.
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    ASSERT_TRUE(port.write(frame));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(pty.receive(frame.size()), frame);
}

TEST_F(QtSerialPortTest, ReadAfterTheWaitTakesBytesThatArrivedDuringIt)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    std::vector<Bytes> reads;
    // The first notification sends more bytes, then blocks in scheduler.wait. readAll afterwards
    // must include what arrived during the wait: 0x5A plus the three sent, four bytes in one read.
    port.onReceive = [&] {
        // reads is empty only on the first call, so the extra bytes are sent once.
        if (reads.empty()) pty.send({0x79, 0x35, 0x82}); // on the line while the link waits
        scheduler.wait(20);
        reads.push_back(port.readAll());
    };
    pty.send({0x5A});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.empty(); }, 2000));
    EXPECT_EQ(reads[0], (Bytes{0x5A, 0x79, 0x35, 0x82}));
    // Later notifications, if any, find nothing left over.
    QTest::qWait(30);
    // The bytes already taken may trigger further notifications, but those reads must come back
    // empty rather than repeat data.
    for (std::size_t i = 1; i < reads.size(); ++i) EXPECT_TRUE(reads[i].empty());
}

TEST_F(QtSerialPortTest, BytesTakenInDuringAWriteAreStillAnnounced)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    Bytes got;
    port.onReceive = [&] {
        const Bytes bytes = port.readAll();
        got.insert(got.end(), bytes.begin(), bytes.end());
    };
    // The reply is already waiting when a timer tick writes the next poll byte: Qt takes it
    // in while it writes, and the system has nothing left to announce.
    pty.send({0x5A, 0x79});
    // Confirms the reply is queued on the port side before the write, so the write is what takes
    // it in.
    ASSERT_TRUE(pty.portSideHasInput());
    ASSERT_TRUE(port.write({0xD7}));
    EXPECT_EQ(pty.receive(1), Bytes{0xD7});
    // The notification must still come even though the system no longer reports anything readable.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 2; }, 2000));
    EXPECT_EQ(got, (Bytes{0x5A, 0x79}));
}

TEST_F(QtSerialPortTest, BytesWaitingCountsWhatTheSystemHolds)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    int notifications = 0;
    port.onReceive = [&] { ++notifications; };
    pty.send({0x10, 0x01, 0x7F});
    ASSERT_TRUE(pty.portSideHasInput());
    // bytesWaiting counts synchronously, before the event loop has run.
    EXPECT_EQ(port.bytesWaiting(), 3u); // before the event loop has seen a thing
    // Counting took the bytes into Qt's buffer; they are still announced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, 2000));
    EXPECT_EQ(port.readAll(), (Bytes{0x10, 0x01, 0x7F}));
    // After readAll drains everything, the count drops to zero.
    EXPECT_EQ(port.bytesWaiting(), 0u);
}

TEST_F(QtSerialPortTest, ClearInputDiscardsWhatQtAndTheSystemHold)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    int notifications = 0;
    // Bytes 0x01 and 0x02 stay in Qt's buffer, and 0x03 stays in the system's queue. clearInput
    // must drop both.
    port.onReceive = [&] { ++notifications; }; // leaves the bytes in Qt's buffer
    pty.send({0x01, 0x02});
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, 2000));
    pty.send({0x03});
    ASSERT_TRUE(pty.portSideHasInput());
    port.clearInput();
    EXPECT_TRUE(port.readAll().empty());
    pty.send({0x04});
    ASSERT_TRUE(pty.portSideHasInput());
    // A byte sent after clearing is read directly, without running the event loop.
    EXPECT_EQ(port.readAll(), Bytes{0x04});
}

TEST_F(QtSerialPortTest, OpenFailuresSayWhy)
{
    QtSerialPort missing;
    missing.setDevicePath("/dev/zeltra-no-such-port");
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.lastError().kind, PortErrorKind::NoSuchDevice);
    EXPECT_NE(missing.lastError().detail.find("/dev/zeltra-no-such-port"), std::string::npos);
    EXPECT_EQ(missing.lastError().device, "/dev/zeltra-no-such-port");
    EXPECT_FALSE(missing.lastError().reason.empty());
    // detail is exactly the device, a colon and a space, then the system's reason.
    EXPECT_EQ(missing.lastError().detail, "/dev/zeltra-no-such-port: " + missing.lastError().reason);

    // A name without a folder is one in /dev, and the error names the device tried.
    QtSerialPort bare;
    bare.setDevicePath("zeltra-no-such-port");
    EXPECT_FALSE(bare.open());
    EXPECT_EQ(bare.lastError().device, "/dev/zeltra-no-such-port");
    EXPECT_EQ(bare.lastError().detail.rfind("/dev/zeltra-no-such-port: ", 0), 0u) << bare.lastError().detail;

    // A COM number with no device behind it.
    ::unsetenv("ZELTRA_COM16");
    QtSerialPort unmapped;
    unmapped.setPortNumber(16);
    // These checks run only when deviceFor finds no device for 16, so a machine that maps it skips
    // them.
    if (unmapped.deviceFor(16).empty()) {
        EXPECT_FALSE(unmapped.open());
        EXPECT_EQ(unmapped.lastError().kind, PortErrorKind::NoSuchDevice);
        EXPECT_NE(unmapped.lastError().detail.find("COM16"), std::string::npos);
    }

    // The same device twice: the second is refused as busy.
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    // Opening a port that is already open reports Busy rather than succeeding again.
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::Busy);
    QtSerialPort second;
    second.setDevicePath(pty.path());
    // A second instance on the same path is refused while the first holds the line.
    EXPECT_FALSE(second.open());
    EXPECT_EQ(second.lastError().kind, PortErrorKind::Busy);
    EXPECT_FALSE(second.lastError().detail.empty());
}

// Whether the pty's port side is in exclusive use (a further open refused to all but root).
bool exclusive(const std::string& path)
{
    // Opens its own descriptor and asks TIOCGEXCL. A failed open or ioctl yields false.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int on = 0;
    const bool asked = fd >= 0 && ::ioctl(fd, TIOCGEXCL, &on) == 0;
    if (fd >= 0) ::close(fd);
    return asked && on != 0;
}

// Qt's lock files go by the name used, so a link and the node it points to get one each, and
// they do not stop root; the port is refused whatever its names, by whichever holds it.
TEST_F(QtSerialPortTest, ASecondOpenOfTheDeviceIsBusyWhateverItsNameAndNamesTheHolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = QDir(dir.path()).filePath("zeltra-port").toStdString();
    ASSERT_EQ(::symlink(pty.path().c_str(), link.c_str()), 0);
    // Covers link then node, node then link, and the same node twice.
    const std::pair<std::string, std::string> orders[] = {
        {link, pty.path()}, {pty.path(), link}, {pty.path(), pty.path()}};
    for (const auto& [first, second] : orders) {
        SCOPED_TRACE(first + " then " + second);
        QtSerialPort holder;
        QtSerialPort late;
        holder.setDevicePath(first);
        late.setDevicePath(second);
        ASSERT_TRUE(holder.open()) << holder.lastError().detail;
        EXPECT_FALSE(late.open());
        EXPECT_FALSE(late.isOpen());
        const PortError busy = late.lastError();
        EXPECT_EQ(busy.kind, PortErrorKind::Busy);
        EXPECT_EQ(busy.device, second);
        // The holder lives in this process, so the reported holder is this test's own pid.
        EXPECT_EQ(busy.holderPid, ::getpid());
        EXPECT_NE(busy.detail.find("(process " + std::to_string(::getpid())), std::string::npos) << busy.detail;
        EXPECT_TRUE(holder.isOpen());
        // Refused before it touched the line: the holder's port is still its own alone.
        EXPECT_TRUE(exclusive(pty.path())) << "a refused open cleared the holder's exclusive use";

        holder.close();
        // Once the holder closes, the same object opens, which shows the refusal came from the
        // holder.
        EXPECT_TRUE(late.open()) << late.lastError().detail;
    }
}

// flockHolder(text, major, minor, inode) returns the pid of the FLOCK line whose device and inode
// match, or 0. Device numbers are read as hex.
TEST(QtSerialPortLocksTest, FindsTheHolderOfAWholeFileLockInTheSystemsList)
{
    const std::string locks = "1: POSIX  ADVISORY  WRITE 300 00:1b:3 0 EOF\n"
                              "2: FLOCK  ADVISORY  WRITE 400 00:1b:4 0 EOF\n"
                              "2: -> FLOCK  ADVISORY  WRITE 401 00:1b:3 0 EOF\n"
                              "3: OFDLCK ADVISORY  READ -1 00:1b:3 0 EOF\n"
                              "4: FLOCK  ADVISORY  WRITE 500 103:1b:3 0 EOF\n"
                              "5: FLOCK  ADVISORY  WRITE 600 00:1b:3 0 EOF\n";
    EXPECT_EQ(QtSerialPort::flockHolder(locks, 0x00, 0x1b, 3), 600); // not the record lock, nor the waiter
    EXPECT_EQ(QtSerialPort::flockHolder(locks, 0x103, 0x1b, 3), 500);
    EXPECT_EQ(QtSerialPort::flockHolder(locks, 0x00, 0x1b, 4), 400);
    EXPECT_EQ(QtSerialPort::flockHolder(locks, 0x00, 0x1b, 5), 0);
    // An empty list finds no holder.
    EXPECT_EQ(QtSerialPort::flockHolder("", 0x00, 0x1b, 3), 0);
}

// With the translations the editor loads, Qt's own reasons come in Chinese; the system's stay
// as it gives them.
class QtSerialPortChineseTest : public QtSerialPortTest {
protected:
    static void SetUpTestSuite()
    {
        QtSerialPortTest::SetUpTestSuite();
        // The static flag installs the translations once even though SetUpTestSuite runs for every
        // suite built on this fixture.
        static const bool loaded = qt::installQtTranslations(*QCoreApplication::instance());
        ASSERT_TRUE(loaded) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    }
};

TEST_F(QtSerialPortChineseTest, QtsReasonsAreTranslated)
{
    QtSerialPort missing;
    missing.setDevicePath("/dev/zeltra-no-such-port");
    ASSERT_FALSE(missing.open());
    EXPECT_EQ(missing.lastError().kind, PortErrorKind::NoSuchDevice);
    // The system's reason arrives in the loaded translation. portErrorDetails with port 8 leads
    // with COM8 and the device, then adds the advice line.
    EXPECT_EQ(missing.lastError().reason, "此文件或目录不存在");
    EXPECT_EQ(portErrorDetails(missing.lastError(), 8),
              "COM8（/dev/zeltra-no-such-port）：串口设备不存在（系统提示：“此文件或目录不存在”）\n"
              "请检查串口线或 USB 串口适配器是否接好。");
}

TEST_F(QtSerialPortTest, OpenFailureKinds)
{
    const std::string dev = "/dev/ttyUSB0";
    // DeviceNotFoundError maps to NoSuchDevice, and OpenError falls back to Other.
    EXPECT_EQ(QtSerialPort::openFailure(QSerialPort::DeviceNotFoundError, dev, "No such file", true).kind,
              PortErrorKind::NoSuchDevice);
    EXPECT_EQ(QtSerialPort::openFailure(QSerialPort::OpenError, dev, "odd", true).kind,
              PortErrorKind::Other);
    // With the fifth argument true, a PermissionError is reported as Busy.
    const PortError busy = QtSerialPort::openFailure(QSerialPort::PermissionError, dev, "busy", true);
    EXPECT_EQ(busy.kind, PortErrorKind::Busy);
    EXPECT_EQ(busy.detail.rfind("/dev/ttyUSB0: busy\n", 0), 0u);
    // A busy port carries no group-membership advice.
    EXPECT_EQ(busy.detail.find("dialout"), std::string::npos);
    const PortError denied =
        QtSerialPort::openFailure(QSerialPort::PermissionError, dev, "Permission denied", false);
    // With false, the same Qt error becomes PermissionDenied, and the detail adds the usermod
    // advice.
    EXPECT_EQ(denied.kind, PortErrorKind::PermissionDenied);
    EXPECT_EQ(denied.detail.rfind("/dev/ttyUSB0: Permission denied", 0), 0u);
    EXPECT_NE(denied.detail.find("sudo usermod -aG dialout $USER"), std::string::npos);
    EXPECT_EQ(denied.device, dev);
    EXPECT_EQ(denied.reason, "Permission denied");
    EXPECT_EQ(QtSerialPort::openFailure(QSerialPort::ResourceError, dev, "Input/output error", true).kind,
              PortErrorKind::IoError);
    // An optional holder pid and name are kept in the fields and appear in the detail as "(process
    // 4242, zeltra)".
    const PortError held = QtSerialPort::openFailure(QSerialPort::PermissionError, dev, "busy", true, 4242, "zeltra");
    EXPECT_EQ(held.holderPid, 4242);
    EXPECT_EQ(held.holderName, "zeltra");
    EXPECT_NE(held.detail.find("(process 4242, zeltra)"), std::string::npos) << held.detail;
}

TEST_F(QtSerialPortTest, AHangUpIsReportedAsALineError)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    std::vector<PortError> errors;
    port.onError = [&](const PortError& e) { errors.push_back(e); };
    // Reads whatever arrives, so unread input does not pile up.
    port.onReceive = [&] { port.readAll(); };
    pty.closeMaster(); // the cable is pulled
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 2000));
    EXPECT_EQ(errors[0].kind, PortErrorKind::HungUp);
    EXPECT_EQ(errors[0].device, pty.path());
    // The detail starts with the device path and "the line hung up".
    EXPECT_EQ(errors[0].detail.rfind(pty.path() + ": the line hung up", 0), 0u) << errors[0].detail;
}

class QtSchedulerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureQtApp(); }
    QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, TimersRunOnTheEventLoopUntilDisabled)
{
    int witnessTicks = 0;
    // Timer takes the scheduler, an interval in milliseconds and an optional tick, and starts only
    // when enabled.
    Timer witness(scheduler, 20, [&] { ++witnessTicks; });
    int selfTicks = 0;
    Timer self(scheduler, 20);
    // self turns itself off inside its own tick, so it ticks once until it is re-enabled.
    self.setTick([&] {
        ++selfTicks;
        self.setEnabled(false);
    });
    // dropped is enabled and then destroyed before the loop runs, so its tick must never fire.
    auto dropped = std::make_unique<Timer>(scheduler, 20, [] { FAIL() << "a destroyed timer ticked"; });
    dropped->setEnabled(true);
    dropped.reset();

    witness.setEnabled(true);
    self.setEnabled(true);
    // Five witness ticks of 20 ms give self time to tick again, had disabling not held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessTicks >= 5; }, 3000));
    EXPECT_EQ(selfTicks, 1);
    EXPECT_FALSE(self.enabled());

    self.setEnabled(true);
    // Re-enabled, self ticks exactly once more while the witness ticks three more times.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selfTicks == 2; }, 3000));
    const int seen = witnessTicks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessTicks >= seen + 3; }, 3000));
    EXPECT_EQ(selfTicks, 2);
}

TEST_F(QtSchedulerTest, WaitBlocksAfterTheHookAndPostedEventsWaitForTheLoop)
{
    int ticks = 0;
    // A 1 ms timer that is always due shows whether anything runs during the wait.
    Timer fast(scheduler, 1, [&] { ++ticks; });
    fast.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));

    std::vector<std::int64_t> hookCalls;
    // The hook records when it is called, so the test can check it runs once, at the start of the
    // wait.
    scheduler.setBeforeBlockingWait([&] { hookCalls.push_back(scheduler.nowMs()); });
    const int ticksBefore = ticks;
    const std::int64_t before = scheduler.nowMs();
    scheduler.wait(30);
    const std::int64_t after = scheduler.nowMs();
    EXPECT_EQ(ticks, ticksBefore) << "a timer ran during a blocking wait";
    ASSERT_EQ(hookCalls.size(), 1u);
    // The hook must be nearer the start of the wait than its end.
    EXPECT_LE(hookCalls[0] - before, after - hookCalls[0]);
    EXPECT_GE(after - before, 30);

    std::string order;
    // Posted work runs in order, and only when processPendingEvents is called. That same call also
    // runs the due timer.
    scheduler.post([&] { order += 'a'; });
    scheduler.post([&] { order += 'b'; });
    EXPECT_EQ(order, "");
    scheduler.processPendingEvents();
    EXPECT_EQ(order, "ab");
    EXPECT_GT(ticks, ticksBefore) << "a due timer did not run";
}

// Acts on the next modal dialog of type D once it is shown.
template <typename D>
void whenShown(std::function<void(D*)> act)
{
    // Polls every 5 ms for an active modal widget of type D. It must be armed before the blocking
    // dialog call, and the dialog's own event loop runs it. On the first match it stops and
    // deletes itself, so each call handles one dialog.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

class QtDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureQtApp(); }
    QtDialogs dialogs;
};

TEST_F(QtDialogsTest, MessageBoxShowsTheTextsAndMapsTheAnswer)
{
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        QMessageBox::Icon qtIcon;
        std::string detail;
        QMessageBox::StandardButton press; // NoButton: Escape
        MsgAnswer answer;
    };
    const Case cases[] = {
        {MsgButtons::OkCancel, MsgIcon::Question, QMessageBox::Question, "", QMessageBox::Cancel,
         MsgAnswer::Cancel},
        {MsgButtons::OkCancel, MsgIcon::Critical, QMessageBox::Critical, "", QMessageBox::NoButton,
         MsgAnswer::Cancel},
        {MsgButtons::OkCancel, MsgIcon::Exclamation, QMessageBox::Warning, "", QMessageBox::Ok,
         MsgAnswer::Ok},
        {MsgButtons::Ok, MsgIcon::Critical, QMessageBox::Critical, "/dev/ttyS0: Permission denied",
         QMessageBox::NoButton, MsgAnswer::Ok},
        {MsgButtons::Ok, MsgIcon::None, QMessageBox::NoIcon, "", QMessageBox::Ok, MsgAnswer::Ok},
    };
    for (const Case& c : cases) {
        QString text, title, detail;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasCancel = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            detail = box->detailedText();
            icon = box->icon();
            hasCancel = box->button(QMessageBox::Cancel) != nullptr;
            if (c.press == QMessageBox::NoButton)
                box->reject(); // Escape or the close box
            else
                box->button(c.press)->click();
        });
        // Blocks until the handler armed above answers the box.
        const MsgAnswer answer = dialogs.messageBox("打开串口失败！", c.buttons, c.icon, "ZELTRA", c.detail);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(text, QStringLiteral("打开串口失败！"));
        EXPECT_EQ(title, QStringLiteral("ZELTRA"));
        EXPECT_EQ(detail, QString::fromStdString(c.detail));
        EXPECT_EQ(icon, c.qtIcon);
        // A Cancel button exists only for OkCancel.
        EXPECT_EQ(hasCancel, c.buttons == MsgButtons::OkCancel);
    }
}

// The start-up scan's details: a device and the system's reason for each port tried, and the
// advice. Shown, they are read whole: no line wraps, nothing scrolls, nothing is cut off.
TEST_F(QtDialogsTest, DetailsShowEveryLineWhole)
{
    std::vector<PortAttempt> refused;
    // Eight attempts, from port 8 down to 1. Even numbers are denied and odd ones busy, each on
    // ttyUSB(n-1).
    for (int n = 8; n >= 1; --n) {
        const bool denied = n % 2 == 0;
        refused.push_back({n, PortError{denied ? PortErrorKind::PermissionDenied : PortErrorKind::Busy, "",
                                        "/dev/ttyUSB" + std::to_string(n - 1),
                                        denied ? "Permission denied" : "Device or resource busy"}});
    }
    int lines = 0, blocks = 0;
    bool scrolls = true, inside = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b != box->button(QMessageBox::Ok)) b->click(); // the details button
        // Measuring is deferred to the next loop turn so the opened details have been laid out.
        QTimer::singleShot(0, box, [&, box] {
            const auto* edit = box->findChild<QTextEdit*>();
            if (edit && edit->isVisible()) {
                for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
                    lines += b.layout()->lineCount();
                    ++blocks;
                }
                scrolls = edit->verticalScrollBar()->isVisible() || edit->horizontalScrollBar()->isVisible();
                // The edit's rectangle, mapped into the box's coordinates, must lie wholly inside
                // the box.
                inside = box->rect().contains(QRect(edit->mapTo(box, QPoint(0, 0)), edit->size()));
            }
            box->button(QMessageBox::Ok)->click();
        });
    });
    dialogs.messageBox("当前没有空闲端口或端口被占用,请检查端口设置!", MsgButtons::Ok, MsgIcon::Critical, "提示",
                       portErrorDetails(refused));
    EXPECT_EQ(blocks, 10);
    // Each block laid out as a single line means no line wrapped.
    EXPECT_EQ(lines, blocks) << "a line wrapped";
    EXPECT_FALSE(scrolls);
    EXPECT_TRUE(inside);
}

TEST_F(QtDialogsTest, InputBoxGivesTheTypedTextOrNothingOnCancel)
{
    QString prompt, shownDefault;
    whenShown<QInputDialog>([&](QInputDialog* box) {
        prompt = box->labelText();
        shownDefault = box->textValue();
        // The value set here is what accept returns to inputBox.
        box->setTextValue("5");
        box->accept();
    });
    EXPECT_EQ(dialogs.inputBox("请输入你要保存的位置1---8", "保存到设备", "0"), "5");
    EXPECT_EQ(prompt, QStringLiteral("请输入你要保存的位置1---8"));
    EXPECT_EQ(shownDefault, QStringLiteral("0"));

    whenShown<QInputDialog>([](QInputDialog* box) { box->reject(); });
    // A cancelled input box gives an empty string.
    EXPECT_EQ(dialogs.inputBox("请输入你要保存的位置1---8", "保存到设备", "0"), "");
}

TEST_F(QtDialogsTest, FileDialogsTakeTitleAndFilterAndReportCancel)
{
    QString title;
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* box) {
        title = box->windowTitle();
        filters = box->nameFilters();
        box->reject();
    });
    // The filter's "description|pattern" pair becomes a Qt name filter. Rejecting the dialog
    // returns an empty string.
    EXPECT_EQ(dialogs.openFile("从电脑中调用", "KTV文件(*.ktv3)|*.ktv3"), "");
    EXPECT_EQ(title, QStringLiteral("从电脑中调用"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("KTV文件(*.ktv3)")});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = QDir(dir.path()).filePath("room1.ktv3");
    whenShown<QFileDialog>([&](QFileDialog* box) {
        box->selectFile(chosen);
        static_cast<QDialog*>(box)->accept(); // QFileDialog hides its override
    });
    // Accepting returns the selected path unchanged when it already carries the extension.
    EXPECT_EQ(dialogs.saveFile("保存在电脑", "KTV文件(*.ktv3)|*.ktv3"), chosen.toStdString());

    // A name typed without an extension gets the filter's.
    whenShown<QFileDialog>([&](QFileDialog* box) {
        box->selectFile(QDir(dir.path()).filePath("room2"));
        static_cast<QDialog*>(box)->accept();
    });
    EXPECT_EQ(dialogs.saveFile("保存在电脑", "KTV文件(*.ktv3)|*.ktv3"),
              QDir(dir.path()).filePath("room2.ktv3").toStdString());
}

TEST(QtDialogsFilterTest, ConvertsPairsToQtNameFilters)
{
    // A description that already has parentheses is kept as is, and otherwise " (patterns)" is
    // appended. Semicolons between patterns become spaces, further pairs are joined with ";;", and
    // empty stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"KTV文件(*.ktv3)|*.ktv3", "KTV文件(*.ktv3)"},
        {"Presets|*.ktv3", "Presets (*.ktv3)"},
        {"KTV文件(*.ktv3)|*.ktv3|All files|*.*", "KTV文件(*.ktv3);;All files (*.*)"},
        {"Text|*.txt;*.log", "Text (*.txt *.log)"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(QtDialogs::toQtFilter(filter), QString::fromUtf8(expected)) << filter;
}

} // namespace
} // namespace zeltra
