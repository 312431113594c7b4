#include "qt/TcpSerialPort.h"

#include "toolkit/ComPortMap.h"
#include "toolkit/LineSettings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace zeltra {

namespace {

// Bounds the loops that pull bytes through Qt: a connection that never goes quiet must not hang us.
constexpr int maxPulls = 64;
// How much of what a connection brought is kept to tell a server's message; one is a line or two.
constexpr std::size_t heardLimit = 512;

bool isText(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\t'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string unmappedHint(int n)
{
    return " (no serial device has this number; ZELTRA_COM" + std::to_string(n) + "=<device path> assigns one)";
}

std::string whereOf(const NetworkPortName& name)
{
    const std::string host = name.host.find(':') != std::string::npos ? "[" + name.host + "]" : name.host;
    return host + " port " + std::to_string(name.port);
}

char parityLetter(LineSettings::Parity parity)
{
    switch (parity) {
    case LineSettings::Parity::None: return 'N';
    case LineSettings::Parity::Even: return 'E';
    case LineSettings::Parity::Odd: return 'O';
    case LineSettings::Parity::Mark: return 'M';
    case LineSettings::Parity::Space: return 'S';
    }
    return 'N';
}

bool sameLine(const TelnetComPort::Line& a, const TelnetComPort::Line& b)
{
    return a.baud == b.baud && a.dataBits == b.dataBits && a.parity == b.parity && a.stopBits == b.stopBits;
}

std::string duration(int ms) { return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"; }

} // namespace

// Holds readyRead back from the link for as long as it lives; when the outermost hold ends,
// bytes that came in meanwhile are announced from the event loop.
class TcpSerialPort::Hold {
public:
    explicit Hold(TcpSerialPort& port) : port_(port) { ++port_.held_; }
    ~Hold() { port_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    TcpSerialPort& port_;
};

TcpSerialPort::TcpSerialPort()
{
    // A device server is reached directly, whatever proxy the application or system may name.
    socket_.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket_, &QIODevice::readyRead, &socket_, [this] { notifyReceive(); });
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred, &socket_,
                     [this](QAbstractSocket::SocketError error) { socketError(error); });
    QObject::connect(&socket_, &QAbstractSocket::disconnected, &socket_,
                     [this] { socketError(QAbstractSocket::RemoteHostClosedError); });
}

TcpSerialPort::~TcpSerialPort()
{
    // Nothing may reach the link while the port goes away.
    onReceive = nullptr;
    onError = nullptr;
    socket_.disconnect();
    socket_.abort();
}

std::string TcpSerialPort::deviceFor(int n) const { return ComPortMap::fromSystem().device(n); }

std::string TcpSerialPort::devicePath() const { return path_.empty() ? deviceFor(number_) : path_; }

std::optional<std::string> TcpSerialPort::serverMessage(const Bytes& heard)
{
    if (heard.empty() || !std::all_of(heard.begin(), heard.end(), isText)) return std::nullopt;
    // Its lines, trimmed, joined by a blank.
    std::string message;
    std::string line;
    const auto endLine = [&] {
        const auto first = line.find_first_not_of(" \t");
        const auto last = line.find_last_not_of(" \t");
        if (first != std::string::npos) message += (message.empty() ? "" : " ") + line.substr(first, last - first + 1);
        line.clear();
    };
    for (std::uint8_t b : heard) {
        if (b == '\r' || b == '\n')
            endLine();
        else
            line += static_cast<char>(b);
    }
    endLine();
    // Words: two of them at least, of two letters or more. The processor's ready reply is
    // printable ("Zy") but no words.
    int words = 0;
    std::size_t letters = 0;
    for (std::size_t i = 0; i <= message.size(); ++i) {
        if (i < message.size() && isLetter(message[i])) {
            ++letters;
            continue;
        }
        if (letters >= 2) ++words;
        letters = 0;
    }
    if (words < 2) return std::nullopt;
    return message;
}

void TcpSerialPort::reset()
{
    telnet_.reset();
    received_.clear();
    heard_.clear();
    onlyText_ = true;
    lost_ = false;
    announced_ = 0;
}

void TcpSerialPort::waitFor(const std::function<bool()>& done, int ms)
{
    // done() first: it may take in what ends the connection.
    const auto over = [&] { return done() || socket_.state() == QAbstractSocket::UnconnectedState; };
    if (over() || ms <= 0) return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (over()) loop.quit();
    };
    QObject::connect(&socket_, &QAbstractSocket::stateChanged, &loop, check);
    QObject::connect(&socket_, &QIODevice::readyRead, &loop, check);
    limit.start(ms);
    // A window goes on painting; nobody can act on it until the port has opened or failed.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

PortError TcpSerialPort::connectFailure(const std::string& name, bool timedOut) const
{
    const std::string where = whereOf(name_);
    if (timedOut)
        return {PortErrorKind::TimedOut,
                name + ": no connection to " + where + " within " + duration(connectTimeoutMs_), name};
    const std::string reason = socket_.errorString().toStdString();
    PortErrorKind kind = PortErrorKind::Other;
    std::string what = "cannot connect to " + where;
    switch (socket_.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        kind = PortErrorKind::ConnectionRefused;
        what = "the connection to " + where + " was refused: no server listens there";
        break;
    case QAbstractSocket::HostNotFoundError:
        kind = PortErrorKind::HostNotFound;
        what = "the host " + name_.host + " was not found";
        break;
    case QAbstractSocket::SocketAccessError: kind = PortErrorKind::PermissionDenied; break;
    case QAbstractSocket::SocketTimeoutError: kind = PortErrorKind::TimedOut; break;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketResourceError: kind = PortErrorKind::IoError; break;
    default: break;
    }
    return {kind, name + ": " + what + " (" + reason + ")", name, reason};
}

PortError TcpSerialPort::lineLostError() const
{
    const std::string name = devicePath();
    if (const auto message = onlyText_ ? serverMessage(heard_) : std::nullopt)
        return {PortErrorKind::Busy,
                name + ": the server answered \"" + *message +
                    "\" and closed the connection\nAnother client is using its port: close that one, or choose "
                    "another port.",
                name, *message};
    const bool closed = socket_.error() == QAbstractSocket::RemoteHostClosedError;
    const std::string reason = socket_.errorString().toStdString();
    return {closed ? PortErrorKind::HungUp : PortErrorKind::IoError,
            name + ": the connection to " + whereOf(name_) + " ended (" + reason + ")", name, reason};
}

void TcpSerialPort::send(const Bytes& bytes)
{
    socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Qt writes from the event loop; hand the bytes to the system now, so that a frame written
    // just before a close or a blocking wait goes out.
    socket_.flush();
}

bool TcpSerialPort::sendLine()
{
    sentLine_ = line_;
    telnet_.emplace(line_);
    send(telnet_->start());
    return socket_.state() == QAbstractSocket::ConnectedState;
}

bool TcpSerialPort::open()
{
    const std::string name = devicePath();
    if (open_ || waiting_) {
        error_ = {PortErrorKind::Busy, name + (open_ ? ": already open" : ": being opened"), name,
                  open_ ? "already open" : "being opened"};
        return false;
    }
    if (name.empty()) {
        error_ = {PortErrorKind::NoSuchDevice,
                  "COM" + std::to_string(number_) + ": no such device" + unmappedHint(number_)};
        return false;
    }
    std::string refusal;
    const std::optional<NetworkPortName> parsed = NetworkPortName::parse(name, refusal);
    if (!parsed) {
        error_ = {PortErrorKind::NoSuchDevice, name + ": " + refusal, name, refusal};
        return false;
    }
    name_ = *parsed;
    reset();
    const std::uint64_t connection = ++connection_;
    Hold hold(*this);
    waiting_ = true;
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max<int>(0, connectTimeoutMs_ - static_cast<int>(clock.elapsed())); };
    // The window may close the port while we wait (its close box is no user input to leave out).
    const auto closedMeanwhile = [&] { return connection != connection_; };

    socket_.connectToHost(QString::fromStdString(name_.host), static_cast<quint16>(name_.port));
    waitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, left());
    std::optional<PortError> failure;
    if (closedMeanwhile()) {
        failure = PortError{PortErrorKind::Other, name + ": closed while it was being opened", name};
    } else if (socket_.state() != QAbstractSocket::ConnectedState) {
        failure = connectFailure(name, socket_.state() != QAbstractSocket::UnconnectedState);
    } else {
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (name_.scheme == NetworkPortName::Scheme::Rfc2217) {
            sendLine();
            awaitLineAnswer(left());
            if (closedMeanwhile())
                failure = PortError{PortErrorKind::Other, name + ": closed while it was being opened", name};
            else if (socket_.state() != QAbstractSocket::ConnectedState)
                failure = lineLostError();
            else if (!telnet_->refusal().empty())
                failure = PortError{PortErrorKind::Other, name + ": " + telnet_->refusal(), name, telnet_->refusal()};
            else if (!telnet_->lineConfirmed())
                failure = PortError{PortErrorKind::TimedOut,
                                    name + ": the server at " + whereOf(name_) +
                                        " did not confirm the line settings within " + duration(connectTimeoutMs_) +
                                        " (a server without the COM port control option is named tcp://)",
                                    name};
        }
    }
    waiting_ = false;
    if (failure) {
        error_ = *failure;
        socket_.abort();
        reset();
        return false;
    }
    open_ = true;
    error_ = {};
    return true;
}

void TcpSerialPort::awaitLineAnswer(int ms)
{
    const auto answered = [&] {
        if (!telnet_) return true; // closed meanwhile
        pull();
        return !telnet_ || telnet_->lineConfirmed() || !telnet_->refusal().empty();
    };
    waitFor(answered, ms);
    answered();
}

void TcpSerialPort::close()
{
    open_ = false;
    ++connection_;
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // Unread input would make the system reset the connection rather than end it, and a
        // reset may cost a last frame still on its way.
        pull();
        socket_.disconnectFromHost();
    }
    socket_.abort();
    reset();
}

bool TcpSerialPort::applySettings(const PortSettings& settings)
{
    const std::optional<LineSettings> parsed = LineSettings::parse(settings.settings);
    if (!parsed || parsed->stopBits == LineSettings::StopBits::OneAndHalf) {
        error_ = {PortErrorKind::Other, "unusable line settings \"" + settings.settings + "\" for a network port",
                  devicePath()};
        return false;
    }
    line_ = {parsed->baud, parsed->dataBits, parityLetter(parsed->parity),
             parsed->stopBits == LineSettings::StopBits::Two ? 2 : 1};
    if (settings.inBufferCount == 0) clearInput();
    // A raw server's port runs as the server was set up; an RFC 2217 server took the line at
    // open, and is asked again only for other settings.
    if (!open_ || lost_ || !telnet_ || sameLine(sentLine_, line_)) return true;
    Hold hold(*this);
    waiting_ = true;
    const std::uint64_t connection = connection_;
    sendLine();
    awaitLineAnswer(connectTimeoutMs_);
    waiting_ = false;
    const std::string name = devicePath();
    if (connection != connection_) {
        error_ = {PortErrorKind::Other, name + ": closed while its line was being set", name};
        return false;
    }
    if (telnet_->lineConfirmed()) return true;
    const std::string why = !telnet_->refusal().empty() ? telnet_->refusal() : "the server did not confirm them";
    error_ = {PortErrorKind::Other, name + ": cannot set " + settings.settings + ": " + why, name, why};
    // A connection that ended meanwhile is a lost line, as at any other time.
    if (socket_.state() != QAbstractSocket::ConnectedState) socketError(QAbstractSocket::RemoteHostClosedError);
    return false;
}

void TcpSerialPort::pull()
{
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        for (int i = 0; i < maxPulls && socket_.waitForReadyRead(0); ++i) {
        }
    }
    take(socket_.readAll());
}

void TcpSerialPort::take(const QByteArray& data)
{
    if (data.isEmpty()) return;
    Bytes bytes(data.begin(), data.end());
    if (telnet_) {
        Bytes reply;
        bytes = telnet_->decode(bytes, reply);
        if (!reply.empty() && socket_.state() == QAbstractSocket::ConnectedState) send(reply);
    }
    for (std::uint8_t b : bytes) {
        if (!isText(b)) onlyText_ = false;
        if (heard_.size() < heardLimit) heard_.push_back(b);
    }
    received_.insert(received_.end(), bytes.begin(), bytes.end());
}

void TcpSerialPort::clearInput()
{
    if (!open_) return;
    Hold hold(*this);
    pull();
    received_.clear();
    announced_ = 0;
}

bool TcpSerialPort::write(const Bytes& bytes)
{
    if (!open_) return false;
    if (lost_ || socket_.state() != QAbstractSocket::ConnectedState) {
        const std::string name = devicePath();
        error_ = {PortErrorKind::HungUp, name + ": not connected to " + whereOf(name_), name};
        return false;
    }
    Hold hold(*this);
    const Bytes out = telnet_ ? telnet_->encode(bytes) : bytes;
    const qint64 accepted = socket_.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
    socket_.flush();
    return accepted == static_cast<qint64>(out.size());
}

Bytes TcpSerialPort::readAll()
{
    if (!open_) return {};
    Hold hold(*this);
    pull();
    announced_ = 0;
    return std::exchange(received_, {});
}

std::size_t TcpSerialPort::bytesWaiting()
{
    if (!open_) return 0;
    // Counting what the system holds means taking it in; the hold announces it afterwards if
    // nobody reads it meanwhile.
    Hold hold(*this);
    pull();
    return received_.size();
}

void TcpSerialPort::notifyReceive()
{
    if (held_ > 0 || !open_) return; // release() looks at what came when the hold ends
    Hold hold(*this);
    pull();
    announced_ = received_.size();
    if (!received_.empty() && onReceive) onReceive();
}

void TcpSerialPort::release()
{
    if (--held_ > 0) return;
    if (receivePosted_ || !open_) return;
    if (received_.size() <= announced_ && socket_.bytesAvailable() == 0) return;
    receivePosted_ = true;
    QMetaObject::invokeMethod(
        &socket_,
        [this, connection = connection_] {
            receivePosted_ = false;
            if (connection == connection_ && open_) notifyReceive();
        },
        Qt::QueuedConnection);
}

void TcpSerialPort::socketError(QAbstractSocket::SocketError error)
{
    // A pull that found nothing ends in Qt's "timed out"; errors while we open or close are
    // our own call's to report; a connection still up has lost nothing.
    if (error == QAbstractSocket::SocketTimeoutError || waiting_ || !open_ || lost_) return;
    if (socket_.state() == QAbstractSocket::ConnectedState) return;
    lost_ = true;
    // What the connection brought before it ended, a server's message included.
    take(socket_.readAll());
    error_ = lineLostError();
    report(error_);
}

void TcpSerialPort::report(const PortError& error)
{
    // From the event loop, never from inside Qt's socket code or a read or write of ours: the
    // link closes the port in answer.
    QMetaObject::invokeMethod(
        &socket_,
        [this, error, connection = connection_] {
            if (connection == connection_ && open_ && onError) onError(error);
        },
        Qt::QueuedConnection);
}

} // namespace zeltra
