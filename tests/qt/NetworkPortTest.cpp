// Serial ports across the network: the TCP port, raw and RFC 2217, against servers in the
// test, and the system port that picks it by the port name.
#include "QtTestApp.h"

#include "qt/QtScheduler.h"
#include "qt/SystemSerialPort.h"
#include "qt/TcpSerialPort.h"
#include "sim/DeviceModel.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeltra {
namespace {

// Telnet command bytes and the COM port control option code that RFC 2217 uses; inside the data,
// 0xFF goes on the wire doubled as IAC IAC.
constexpr std::uint8_t IAC = 0xFF, WILL = 0xFB, DO = 0xFD, DONT = 0xFE, SB = 0xFA, SE = 0xF0, COM_PORT = 44;

// Copies a Qt byte array into the port's Bytes; dataOf goes the other way, casting the size to
// Qt's signed size type.
Bytes bytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }
QByteArray dataOf(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A device server in the test: each connection it accepts goes to onConnection.
class Server {
public:
    Server()
    {
        // Port 0 lets the system choose a free loopback port, so tests never depend on a fixed
        // number; port() reads back the one that was chosen.
        server_.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can stand for several connections, so the loop drains them all;
        // each peer is stored before onConnection runs, so peer() and connections() already see
        // it.
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                peers_.push_back(peer);
                if (onConnection) onConnection(*peer);
            }
        });
    }

    int port() const { return server_.serverPort(); }
    std::string name(const std::string& scheme = "tcp") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port());
    }
    // The first connection, once it is there (nullptr after two seconds without one).
    QTcpSocket* peer()
    {
        (void)QTest::qWaitFor([&] { return !peers_.empty(); }, 2000);
        // qWaitFor runs the event loop, which lets the newConnection handler run; its result is
        // dropped, and only the vector decides what is returned.
        return peers_.empty() ? nullptr : peers_.front();
    }
    // Closed peers stay in the vector, so this counts every connection ever accepted; that is how
    // a test tells a reconnect (two) from reuse of the first connection.
    int connections() const { return static_cast<int>(peers_.size()); }

    // Must be set before the port connects to affect that connection; when it is empty, the server
    // only records the peer.
    std::function<void(QTcpSocket&)> onConnection;

private:
    QTcpServer server_;
    std::vector<QTcpSocket*> peers_; // the server's children
};

void send(QTcpSocket& peer, const Bytes& bytes)
{
    // flush writes what it can at once instead of waiting for the next event loop pass, so the
    // bytes are on their way before the caller starts waiting.
    peer.write(dataOf(bytes));
    peer.flush();
}

// What the port sent, once count bytes are there (or two seconds have passed).
Bytes receive(QTcpSocket& peer, std::size_t count)
{
    (void)QTest::qWaitFor([&] { return static_cast<std::size_t>(peer.bytesAvailable()) >= count; }, 2000);
    // readAll returns everything available: it can be more than count, or less if the wait timed
    // out, and the caller's comparison shows either case.
    return bytesOf(peer.readAll());
}

// A port number nobody listens on: a server's, closed again.
int closedPort()
{
    // The server object is destroyed on return, which closes its listener, so a connect to the
    // returned number is refused instead of accepted.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each test gets a fresh server, scheduler and port; members are destroyed in reverse order, so
// the port goes before the scheduler and the server.
class TcpPortTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so a Qt application exists before any socket or
    // event loop is used.
    static void SetUpTestSuite() { testing::ensureQtApp(); }

    bool openRaw()
    {
        // The plain tcp scheme makes the port pass bytes through without telnet escaping.
        port.setDevicePath(server.name());
        return port.open();
    }

    Server server;
    QtScheduler scheduler;
    TcpSerialPort port;
};

TEST_F(TcpPortTest, RawCarriesTheLinesBytesBothWaysAsTheyAre)
{
    // On failure, the port's own explanation is printed next to the assertion.
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    QTcpSocket* peer = server.peer();
    ASSERT_NE(peer, nullptr);
    // 0xFF appears twice: in raw mode it must reach the peer unchanged, not doubled.
    const Bytes out{0xA5, 0xFF, 0x00, 0xFF, 0x0D, 0x0A};
    ASSERT_TRUE(port.write(out));
    EXPECT_EQ(receive(*peer, out.size()), out);

    Bytes got;
    // onReceive only signals that bytes arrived, and it may come several times with pieces, so the
    // handler reads them itself and appends.
    port.onReceive = [&] {
        const Bytes bytes = port.readAll();
        got.insert(got.end(), bytes.begin(), bytes.end());
    };
    const Bytes in{0x10, 0xFF, 0xFF, 0x7F, 0x00};
    send(*peer, in);
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= in.size(); }, 2000));
    EXPECT_EQ(got, in);

    // The bytes written just before the close still go out.
    ASSERT_TRUE(port.write({0xA5, 0x67, 0xFF}));
    // The close follows the write at once, so the receive below checks that close still sends the
    // three pending bytes.
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(receive(*peer, 3), (Bytes{0xA5, 0x67, 0xFF}));
}

TEST_F(TcpPortTest, ReadAfterTheWaitTakesBytesThatArrivedDuringIt)
{
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    QTcpSocket* peer = server.peer();
    ASSERT_NE(peer, nullptr);
    std::vector<Bytes> reads;
    port.onReceive = [&] {
        // Sent only on the first notification and before the wait, so these three bytes arrive
        // while the handler is still waiting.
        if (reads.empty()) send(*peer, {0x79, 0x35, 0x82}); // on the line while the link waits
        // The readAll after this wait must return the first byte together with the three that came
        // during it, as one read of four bytes.
        scheduler.wait(20);
        reads.push_back(port.readAll());
    };
    send(*peer, {0x5A});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.empty(); }, 2000));
    EXPECT_EQ(reads[0], (Bytes{0x5A, 0x79, 0x35, 0x82}));
    // Later notifications, if any, find nothing left over.
    QTest::qWait(30);
    // A later notification must not hand the same bytes out a second time.
    for (std::size_t i = 1; i < reads.size(); ++i)
        EXPECT_TRUE(reads[i].empty());
}

TEST_F(TcpPortTest, BytesWaitingCountsWhatTheSystemHoldsAndTheBytesAreStillAnnounced)
{
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    QTcpSocket* peer = server.peer();
    ASSERT_NE(peer, nullptr);
    int notifications = 0;
    port.onReceive = [&] { ++notifications; };
    send(*peer, {0x10, 0x01, 0x7F});
    // Counted before the event loop has seen a thing.
    std::size_t waiting = 0;
    // The sleeping loop never runs the event loop, so the count has to come from the socket's
    // system buffer; it tries up to 2000 times, about 1 ms apart.
    for (int i = 0; i < 2000 && waiting < 3; ++i) {
        waiting = port.bytesWaiting();
        if (waiting < 3) QThread::msleep(1);
    }
    EXPECT_EQ(waiting, 3u);
    // Still zero because no event loop pass has happened yet to deliver the notification.
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, 2000));
    EXPECT_EQ(port.readAll(), (Bytes{0x10, 0x01, 0x7F}));
    // After readAll, nothing is left either in Qt's buffer or in the system's.
    EXPECT_EQ(port.bytesWaiting(), 0u);

    send(*peer, {0x01, 0x02});
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.bytesWaiting() == 2; }, 2000));
    // Throws away the two waiting bytes at both levels, as the two checks after it show.
    port.clearInput();
    EXPECT_EQ(port.bytesWaiting(), 0u);
    EXPECT_TRUE(port.readAll().empty());
}

TEST_F(TcpPortTest, APeerThatEndsTheConnectionIsALostLineReportedOnce)
{
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    QTcpSocket* peer = server.peer();
    ASSERT_NE(peer, nullptr);
    std::vector<PortError> errors;
    port.onError = [&](const PortError& e) { errors.push_back(e); };
    port.onReceive = [&] { port.readAll(); };
    send(*peer, {0x5A, 0x79}); // the processor's reply is no server's message
    // The server's side closes; the port should report this as HungUp exactly once.
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 2000));
    EXPECT_EQ(errors[0].kind, PortErrorKind::HungUp);
    EXPECT_EQ(errors[0].device, server.name());
    // rfind with position 0 returns 0 only when detail starts with the given prefix.
    EXPECT_EQ(errors[0].detail.rfind(server.name() + ": the connection to 127.0.0.1 port ", 0), 0u) << errors[0].detail;
    EXPECT_FALSE(errors[0].reason.empty());

    // Open until the link closes it; the dead line fails cleanly and says nothing more.
    EXPECT_TRUE(port.isOpen());
    // The port stays open after the hangup; a write now fails and sets lastError to HungUp, but it
    // does not call onError again.
    EXPECT_FALSE(port.write({0xD7}));
    EXPECT_EQ(port.lastError().kind, PortErrorKind::HungUp);
    // Reading and counting on the dead line, plus 50 ms of event loop, must not add a second
    // error.
    port.readAll();
    port.bytesWaiting();
    QTest::qWait(50);
    EXPECT_EQ(errors.size(), 1u);
    // close is still needed to leave the open state, and a write after it fails as well.
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write({0xD7}));
}

TEST_F(TcpPortTest, AServerThatSaysItsPortIsInUseAndClosesIsBusy)
{
    // Answers every connection with one line of text and then hangs up, as a server does when
    // another client holds its port.
    server.onConnection = [](QTcpSocket& peer) {
        const std::string text = "Port already in use\r\n";
        send(peer, Bytes(text.begin(), text.end()));
        peer.disconnectFromHost();
    };
    std::vector<PortError> errors;
    port.onError = [&](const PortError& e) { errors.push_back(e); };
    port.onReceive = [&] { port.readAll(); }; // the link reads the text as bytes that match nothing
    // A raw port counts as open once connected; the refusal comes as the line's end.
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 2000));
    EXPECT_EQ(errors[0].kind, PortErrorKind::Busy);
    // The reason is the server's line with the trailing CR LF removed.
    EXPECT_EQ(errors[0].reason, "Port already in use");
    EXPECT_EQ(errors[0].device, server.name());
    EXPECT_NE(errors[0].detail.find("the server answered \"Port already in use\""), std::string::npos)
        << errors[0].detail;
    QTest::qWait(30);
    // Waits 30 ms more to check that the hangup after the text does not add a second error.
    EXPECT_EQ(errors.size(), 1u);
}

TEST(TcpSerialPortMessageTest, TellsAServersMessageFromTheDevicesBytes)
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // The cases show the accepted form: surrounding line breaks are trimmed and inner runs of
    // whitespace become one space ("  busy:\r\n  try later \n" gives "busy: try later"); short
    // replies, non-text bytes, a control byte such as 0x10, and empty input give no message.
    const std::pair<Bytes, std::optional<std::string>> cases[] = {
        {text("Port already in use\r\n"), "Port already in use"},
        {text("\r\nPort's device already in use\r\n"), "Port's device already in use"},
        {text("  busy:\r\n  try later \n"), "busy: try later"},
        {text("Zy"), std::nullopt},               // the ready reply
        {text("ZyZyZy"), std::nullopt},           // three of them
        {text("Z y"), std::nullopt},              // no word
        {{0x35, 0x82, 0x01, 0x7F}, std::nullopt}, // an acknowledgement
        {text("Port in use\x10"), std::nullopt},
        {{}, std::nullopt},
    };
    // The received bytes are printed as text when a case fails.
    for (const auto& [heard, message] : cases)
        EXPECT_EQ(TcpSerialPort::serverMessage(heard), message) << std::string(heard.begin(), heard.end());
}

TEST_F(TcpPortTest, OpenFailuresNameHostPortAndReason)
{
    // Nothing listens on this port, so the connect is refused instead of timing out.
    const int nobody = closedPort();
    const std::string refusedName = "tcp://127.0.0.1:" + std::to_string(nobody);
    port.setDevicePath(refusedName);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    PortError e = port.lastError();
    EXPECT_EQ(e.kind, PortErrorKind::ConnectionRefused);
    EXPECT_EQ(e.device, refusedName);
    // Qt's text, in Chinese once its translations are loaded.
    EXPECT_TRUE(e.reason == "Connection refused" || e.reason == "连接被拒绝") << e.reason;
    // The expected detail has the form "<name>: the connection to <host> port <n> was refused: no
    // server listens there (<reason>)", with Qt's reason text placed at the end.
    EXPECT_EQ(e.detail, refusedName + ": the connection to 127.0.0.1 port " + std::to_string(nobody) +
                            " was refused: no server listens there (" + e.reason + ")");

    // A host without ":port" fails as NoSuchDevice.
    port.setDevicePath("tcp://127.0.0.1");
    EXPECT_FALSE(port.open());
    e = port.lastError();
    EXPECT_EQ(e.kind, PortErrorKind::NoSuchDevice);
    EXPECT_EQ(e.detail.rfind("tcp://127.0.0.1: no port after the host", 0), 0u) << e.detail;

    // A COM number with nothing behind it.
    ::unsetenv("ZELTRA_COM16");
    TcpSerialPort unmapped;
    unmapped.setPortNumber(16);
    if (unmapped.deviceFor(16).empty()) {
        EXPECT_FALSE(unmapped.open());
        EXPECT_EQ(unmapped.lastError().kind, PortErrorKind::NoSuchDevice);
    }

    // The second open of an open port.
    ASSERT_TRUE(openRaw()) << port.lastError().detail;
    // A second open on an open port fails as Busy and leaves the first connection open.
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::Busy);
    EXPECT_TRUE(port.isOpen());
}

// A listening socket that never accepts and whose queue is full: the system drops further
// connection requests, so a connect neither succeeds nor fails.
class Unanswered {
public:
    Unanswered()
    {
        // Any failure in the setup below returns early with port_ still 0, and the tests assert
        // against that value.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // A backlog of 0 keeps the accept queue as short as the system allows, so a few
        // connections fill it.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // getsockname has written the port the system chose back into address, and the filler
        // connects below reuse it.
        port_ = ntohs(address.sin_port);
        // Fill the queue: connections the system completes without us.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, so a connect that cannot finish returns at once instead of stalling
            // the constructor.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
            fillers_.push_back(filler);
        }
    }
    // Every filler is closed, then the listener, but the listener only if socket() succeeded.
    ~Unanswered()
    {
        for (int fd : fillers_)
            ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }
    // A copy would close the same descriptors a second time, so copying is deleted.
    Unanswered(const Unanswered&) = delete;
    Unanswered& operator=(const Unanswered&) = delete;

    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(TcpPortTest, AConnectionNotMadeInTimeFailsAsTimedOut)
{
    Unanswered nobody;
    ASSERT_NE(nobody.port(), 0);
    const std::string name = "tcp://127.0.0.1:" + std::to_string(nobody.port());
    port.setDevicePath(name);
    // 300 ms keeps the test short, and the expected detail below quotes this same number.
    port.setConnectTimeout(300);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::TimedOut);
    EXPECT_EQ(port.lastError().device, name);
    EXPECT_EQ(port.lastError().detail,
              name + ": no connection to 127.0.0.1 port " + std::to_string(nobody.port()) + " within 300 ms");
}

// ---- RFC 2217 ---------------------------------------------------------------------------------

// The server's side of the COM port control option, as far as the tests need it: it takes the
// option, answers each setting with the value it sets (its own baud rate when it has one), and
// undoes the IAC doubling of the data.
class ComPortServer {
public:
    // Every readyRead passes all available bytes to take, so split and merged TCP reads are
    // handled the same way.
    explicit ComPortServer(QTcpSocket& peer) : peer_(peer)
    {
        QObject::connect(&peer_, &QIODevice::readyRead, &peer_, [this] { take(bytesOf(peer_.readAll())); });
    }

    // refuseOption answers the option offer with DONT and ignores settings; silent answers
    // nothing; forcedBaud replaces the value in each baud answer.
    bool refuseOption = false;
    bool silent = false;
    std::optional<std::uint32_t> forcedBaud;
    std::function<Bytes()> afterSettings; // sent once the four settings are answered
    Bytes data;                           // the line's bytes the client sent
    // Each baud rate the client asked for, in the order the requests arrived.
    std::vector<std::uint32_t> baudsAsked;

private:
    // Bytes go through one at a time, so step sees the pending sequence grow and acts as soon as
    // it forms a whole unit.
    void take(const Bytes& bytes)
    {
        for (std::uint8_t b : bytes) {
            pending_.push_back(b);
            step();
        }
    }
    // pending_ is not empty here, because take has just pushed a byte, so p[0] can be read.
    void step()
    {
        const Bytes& p = pending_;
        if (p[0] != IAC) {
            data.push_back(p[0]);
            pending_.clear();
            return;
        }
        // A lone IAC waits for the byte after it.
        if (p.size() < 2) return;
        // IAC IAC stands for a single 0xFF data byte.
        if (p[1] == IAC) {
            data.push_back(IAC);
            pending_.clear();
            return;
        }
        if (p[1] == SB) {
            // A subnegotiation is complete only once it ends in IAC SE; for example IAC SB 44 1
            // 0x00 0x00 0x96 0x00 IAC SE hands {44, 1, 0x00, 0x00, 0x96, 0x00} to answer.
            if (p.size() < 4 || p[p.size() - 2] != IAC || p.back() != SE) return;
            answer(Bytes(p.begin() + 2, p.end() - 2));
            pending_.clear();
            return;
        }
        // Other commands take three bytes; only WILL for the COM port option gets a reply, and
        // every other command is dropped.
        if (p.size() < 3) return;
        if (p[1] == WILL && p[2] == COM_PORT && !silent) reply({IAC, refuseOption ? DONT : DO, COM_PORT});
        pending_.clear();
    }
    void answer(const Bytes& sub)
    {
        // sub[0] is the option, sub[1] the command number, and the rest is the value.
        if (silent || refuseOption || sub.size() < 3 || sub[0] != COM_PORT) return;
        Bytes value(sub.begin() + 2, sub.end());
        // Command 1 with four value bytes is the baud rate in big-endian order: 0x00 0x00 0x96
        // 0x00 gives 38400.
        if (sub[1] == 1 && value.size() == 4) {
            baudsAsked.push_back(std::uint32_t{value[0]} << 24 | std::uint32_t{value[1]} << 16 |
                                 std::uint32_t{value[2]} << 8 | value[3]);
            if (forcedBaud)
                value = {static_cast<std::uint8_t>(*forcedBaud >> 24), static_cast<std::uint8_t>(*forcedBaud >> 16),
                         static_cast<std::uint8_t>(*forcedBaud >> 8), static_cast<std::uint8_t>(*forcedBaud)};
        }
        // The server's reply uses the request's command number plus 100 (1 becomes 101), and any
        // 0xFF in the value is doubled.
        Bytes out{IAC, SB, COM_PORT, static_cast<std::uint8_t>(sub[1] + 100)};
        for (std::uint8_t b : value) {
            out.push_back(b);
            if (b == IAC) out.push_back(IAC);
        }
        out.insert(out.end(), {IAC, SE});
        reply(out);
        // The answer to command 4 counts as the end of the four settings, so afterSettings' bytes
        // follow it.
        if (sub[1] == 4 && afterSettings) reply(afterSettings());
    }
    void reply(const Bytes& bytes) { send(peer_, bytes); }

    QTcpSocket& peer_;
    Bytes pending_;
};

class Rfc2217PortTest : public TcpPortTest {
protected:
    void SetUp() override
    {
        // Every connection gets a new ComPortServer with configure applied, so a second open in
        // the same test sees the current configure; replacing comPort destroys the previous
        // server.
        server.onConnection = [this](QTcpSocket& peer) {
            comPort = std::make_unique<ComPortServer>(peer);
            if (configure) configure(*comPort);
        };
        // The rfc2217 scheme makes the port negotiate the COM port option and escape 0xFF.
        port.setDevicePath(server.name("rfc2217"));
    }

    std::function<void(ComPortServer&)> configure;
    std::unique_ptr<ComPortServer> comPort;
};

TEST_F(Rfc2217PortTest, OpensOnceTheServerSetsTheLineAndEscapesFFBothWays)
{
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    ASSERT_NE(comPort, nullptr);
    // Without settings given, the port asks for 38400 baud at open.
    EXPECT_EQ(comPort->baudsAsked, std::vector<std::uint32_t>{38400});

    // Holds three 0xFF bytes; the server undoes the doubling, so what it collects must equal out
    // exactly.
    const Bytes out{0xA5, 0xFF, 0x00, 0xFF, 0xFF, 0x0D};
    ASSERT_TRUE(port.write(out));
    EXPECT_TRUE(QTest::qWaitFor([&] { return comPort->data.size() >= out.size(); }, 2000));
    EXPECT_EQ(comPort->data, out);

    Bytes got;
    port.onReceive = [&] {
        const Bytes bytes = port.readAll();
        got.insert(got.end(), bytes.begin(), bytes.end());
    };
    // Doubled 0xFF from the server must reach the reader as single bytes: six bytes on the wire,
    // four delivered.
    send(*server.peer(), {0x10, IAC, IAC, 0x25, IAC, IAC});
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 3; }, 2000));
    EXPECT_EQ(got, (Bytes{0x10, 0xFF, 0x25, 0xFF}));

    // Other settings while open are asked for and confirmed; the same ones cost nothing.
    PortSettings settings;
    // 38400 is already set, so no request goes out; 9600 is new and adds exactly one request, as
    // baudsAsked shows.
    settings.settings = "38400,n,8,1";
    EXPECT_TRUE(port.applySettings(settings));
    settings.settings = "9600,n,8,1";
    EXPECT_TRUE(port.applySettings(settings)) << port.lastError().detail;
    EXPECT_EQ(comPort->baudsAsked, (std::vector<std::uint32_t>{38400, 9600}));
}

TEST_F(Rfc2217PortTest, SettingsGivenWhileClosedAreAskedForAtOpen)
{
    PortSettings settings;
    // The form is "baud,parity,data bits,stop bits"; it is stored while the port is closed and
    // sent at open in place of the default 38400.
    settings.settings = "19200,e,7,2";
    ASSERT_TRUE(port.applySettings(settings));
    ASSERT_TRUE(port.open()) << port.lastError().detail;
    EXPECT_EQ(comPort->baudsAsked, std::vector<std::uint32_t>{19200});
}

TEST_F(Rfc2217PortTest, AServerThatCannotSetTheLineIsRefusedWithItsAnswer)
{
    // The server answers 9600 when asked for 38400; open fails with a reason that names both
    // rates.
    configure = [](ComPortServer& s) { s.forcedBaud = 9600; };
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::Other);
    EXPECT_NE(port.lastError().reason.find("9600 baud, not 38400"), std::string::npos) << port.lastError().reason;

    // A new configure applies to the next connection, because each connection builds its own
    // server.
    configure = [](ComPortServer& s) { s.refuseOption = true; };
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::Other);
    EXPECT_NE(port.lastError().reason.find("refused the COM port control option"), std::string::npos)
        << port.lastError().reason;
}

TEST_F(Rfc2217PortTest, AServerThatNeverAnswersTheOptionTimesOut)
{
    // No DO and no answers, so open waits the whole connect timeout.
    configure = [](ComPortServer& s) { s.silent = true; };
    port.setConnectTimeout(300);
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::TimedOut);
    EXPECT_NE(port.lastError().detail.find("did not confirm the line settings within 300 ms"), std::string::npos)
        << port.lastError().detail;
}

TEST_F(Rfc2217PortTest, ClosingThePortWhileItOpensEndsTheOpen)
{
    // The window's close box is no user input that the wait leaves out.
    configure = [](ComPortServer& s) { s.silent = true; };
    // The timer can fire only because open runs the event loop while it waits; the close ends that
    // wait after about 50 ms.
    QTimer::singleShot(50, [&] { port.close(); });
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError().detail, server.name("rfc2217") + ": closed while it was being opened");
    // Without silent, the same port opens normally, so the cancelled open left no state behind
    // that blocks it.
    configure = nullptr;
    EXPECT_TRUE(port.open()) << port.lastError().detail;
}

TEST_F(Rfc2217PortTest, AServerThatNegotiatesThenSaysItsDeviceIsInUseIsBusyAtOpen)
{
    // As a device server does whose serial device another connection holds.
    server.onConnection = [](QTcpSocket& peer) {
        // Several telnet negotiations, the last accepting the COM port option, then a text line
        // and a hangup, all sent before the client has asked for any setting.
        Bytes answer{IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 1, IAC, DO, 0, IAC, WILL, 0, IAC, DO, COM_PORT};
        const std::string text = "Port's device already in use\r\n";
        answer.insert(answer.end(), text.begin(), text.end());
        send(peer, answer);
        peer.disconnectFromHost();
    };
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lastError().kind, PortErrorKind::Busy);
    EXPECT_EQ(port.lastError().reason, "Port's device already in use");
}

// The connection is awaited on an event loop: timers run (and a window paints) meanwhile.
TEST_F(TcpPortTest, TheEventLoopRunsWhileTheConnectionIsAwaited)
{
    Unanswered nobody;
    ASSERT_NE(nobody.port(), 0);
    port.setDevicePath("tcp://127.0.0.1:" + std::to_string(nobody.port()));
    port.setConnectTimeout(300);
    int ticks = 0;
    // Ticks every 10 ms through the scheduler; open must run the event loop during its 300 ms wait
    // for ticks to rise above zero.
    Timer tick(scheduler, 10, [&] { ++ticks; });
    tick.setEnabled(true);
    EXPECT_FALSE(port.open());
    EXPECT_GT(ticks, 0);
}

// ---- The system port -------------------------------------------------------------------------

// A COM number's variable for the length of a test.
class ComVariable {
public:
    // Overwrites any existing value; the destructor removes the variable, so it lasts only as long
    // as this object.
    ComVariable(int n, const std::string& value) : name_("ZELTRA_COM" + std::to_string(n))
    {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ComVariable() { ::unsetenv(name_.c_str()); }
    ComVariable(const ComVariable&) = delete;
    ComVariable& operator=(const ComVariable&) = delete;

private:
    std::string name_;
};

TEST_F(TcpPortTest, TheSystemPortPicksTheKindOfPortByTheName)
{
    // openpty makes a pseudo-terminal pair in raw mode; ptyName is the path of the side the local
    // port opens.
    int master = -1, slave = -1;
    char ptyName[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, ptyName, &raw, nullptr), 0);

    SystemSerialPort system;
    // No kind before the first open.
    EXPECT_EQ(system.kind(), std::nullopt);
    system.setDevicePath(server.name());
    ASSERT_TRUE(system.open()) << system.lastError().detail;
    EXPECT_EQ(system.kind(), SystemSerialPort::Kind::Network);
    ASSERT_NE(server.peer(), nullptr);
    ASSERT_TRUE(system.write({0xFF, 0x01}));
    EXPECT_EQ(receive(*server.peer(), 2), (Bytes{0xFF, 0x01}));
    system.close();

    // A local device, with settings given while the port was closed.
    PortSettings settings;
    settings.settings = "9600,n,8,2";
    ASSERT_TRUE(system.applySettings(settings));
    system.setDevicePath(ptyName);
    ASSERT_TRUE(system.open()) << system.lastError().detail;
    EXPECT_EQ(system.kind(), SystemSerialPort::Kind::Local);
    termios line{};
    // Reads the line settings through the master to check that the 9600 given while closed was
    // applied at open.
    ASSERT_EQ(::tcgetattr(master, &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B9600));
    system.close();

    // A COM number whose variable names a network port.
    const ComVariable com8(8, server.name());
    // An empty path leaves port number 8 to decide the device, which deviceFor resolves through
    // the variable.
    system.setDevicePath({});
    system.setPortNumber(8);
    EXPECT_EQ(system.deviceFor(8), server.name());
    settings.settings = "38400,n,8,1";
    ASSERT_TRUE(system.applySettings(settings));
    ASSERT_TRUE(system.open()) << system.lastError().detail;
    EXPECT_EQ(system.kind(), SystemSerialPort::Kind::Network);
    // The second connection to the server; the first came from the tcp path earlier in this test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connections() == 2; }, 2000));
    system.close();

    // 9 data bits are rejected with Other, even though the port is closed.
    settings.settings = "38400,n,9,1";
    EXPECT_FALSE(system.applySettings(settings));
    EXPECT_EQ(system.lastError().kind, PortErrorKind::Other);
    ::close(master);
    ::close(slave);
}

// ---- The editor across the network -----------------------------------------------------------

// The processor's side of the protocol behind a device server in the test (raw).
class DeviceServer {
public:
    DeviceServer()
    {
        server.onConnection = [this](QTcpSocket& peer) {
            // The model is resynced at each new connection, before any bytes from that connection
            // are fed to it.
            model.resync();
            QObject::connect(&peer, &QIODevice::readyRead, &peer, [this, &peer] {
                // Each read is fed to the model, and whatever it answers goes straight back to the
                // peer.
                const Bytes answer = model.feed(bytesOf(peer.readAll()));
                if (!answer.empty()) send(peer, answer);
            });
        };
    }
    Server server;
    DeviceModel model;
};

class EditorOverNetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensureQtApp(); }

    QtScheduler scheduler;
    SystemSerialPort port;
    RecordingDialogs dialogs;
    // Built after the scheduler, port and dialogs because members are initialized in declaration
    // order; form refers into editor, which already exists at that point.
    Editor editor{{scheduler, port, dialogs}};
    Form1& form = editor.form;
};

TEST_F(EditorOverNetworkTest, Com8OnADeviceServerOpensAtStartUpLoadsAndALostConnectionIsALostLine)
{
    DeviceServer device;
    // COM8 names the device server for the length of the test, so startUp finds and selects it.
    const ComVariable com8(8, device.server.name());
    editor.startUp();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "已选择COM8为通信端口");
    EXPECT_EQ(form.Combo1.text(), "COM8");
    dialogs.messages.clear();

    // The server goes away in the middle of the load.
    form.mnulianji.userClick();
    // Waits until the load has reached block 3, then abort resets the connection in the middle of
    // the load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LoadBlock >= 3; }, 10000));
    device.server.peer()->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 5000));
    // The extra 100 ms checks that the lost line gives exactly one message.
    QTest::qWait(100);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!");
    EXPECT_EQ(dialogs.messages[0].detail.rfind("COM8（" + device.server.name() + "）：网络连接已断开", 0), 0u)
        << dialogs.messages[0].detail;
    // After the loss, the port is closed, the connect item is enabled again, and every timer is
    // stopped.
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(form.mnulianji.enabled());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled() || form.Timer4.enabled());

    // "联机" connects again, through a new connection.
    dialogs.messages.clear();
    form.mnulianji.userClick();
    // A new click connects again through a second server connection, without any message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.online() && form.XTab1.visible(); }, 15000));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(device.server.connections(), 2);
}

TEST_F(EditorOverNetworkTest, ConnectionsThatCannotBeMadeAreThePortMessagesWithHostPortAndReason)
{
    const std::string nobody = "tcp://127.0.0.1:" + std::to_string(closedPort());
    std::vector<std::unique_ptr<ComVariable>> all;
    // COM1 through COM8 all point at the refused port, so every candidate fails at startUp.
    for (int n = 1; n <= 8; ++n)
        all.push_back(std::make_unique<ComVariable>(n, nobody));
    editor.startUp();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "当前没有空闲端口或端口被占用,请检查端口设置!");
    // Qt's reason, as it says it (in Chinese once its translations are loaded).
    const std::string reason = port.lastError().reason;
    EXPECT_FALSE(reason.empty());
    std::string lines;
    // The detail lists the ports from COM8 down to COM1, one line each, followed by the advice
    // line.
    for (int n = 8; n >= 1; --n)
        lines += "COM" + std::to_string(n) + "（" + nobody +
                 "）：连接被拒绝：该主机的这个端口上没有串口服务（系统提示：“" + reason + "”）\n";
    EXPECT_EQ(dialogs.messages[0].detail, lines + "请检查主机地址和端口号，以及串口服务器是否在运行。");

    dialogs.messages.clear();
    // Index 7 opens COM8, as the detail's prefix checks.
    form.Combo1.userChoose(7);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "打开串口失败！");
    EXPECT_EQ(dialogs.messages[0].detail.rfind("COM8（" + nobody + "）：连接被拒绝", 0), 0u)
        << dialogs.messages[0].detail;
}

} // namespace
} // namespace zeltra
