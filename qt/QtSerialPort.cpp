#include "qt/QtSerialPort.h"

#include "toolkit/ComPortMap.h"
#include "toolkit/LineSettings.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

// Linux's serial port; Windows has its own adapter (WinSerialPort).
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zeltra {

namespace {

// Bounds the loops that pull bytes through Qt: a line that never goes quiet must not hang us.
constexpr int maxPulls = 64;

struct Holder {
    long pid = 0;
    std::string name;
};

std::string deviceNamed(const std::string& name) { return "/dev/" + name; }

std::string unmappedHint(int n)
{
    return " (no serial device has this number; ZELTRA_COM" + std::to_string(n) + "=<device path> assigns one)";
}

bool mayUse(const std::string& device) { return ::access(device.c_str(), R_OK | W_OK) == 0; }

// Claims the device for this port before Qt opens it: Qt's lock files go by the name used (a
// link and the node it points to get one each) and do not stop root, and record locks do not
// conflict inside one process. A whole-file lock belongs to the open file, so it catches all
// three; it is taken on an open of our own, before Qt's open sets up the line, so that a
// refused open leaves the holder's line as it was. Returns the open that holds the lock (-1
// for none) and sets refusal to the errno of a refusal. Where the device cannot be opened or
// not locked, there is no lock, and Qt's open says what is wrong.
int lockDevice(const std::string& device, int& refusal)
{
    refusal = 0;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK) refusal = errno;
    ::close(fd);
    return -1;
}

void unlockDevice(int fd)
{
    if (fd >= 0) ::close(fd);
}

// Who holds the device's lock, where the system tells.
Holder holderOf(const std::string& device)
{
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) return {};
    std::ifstream locks("/proc/locks");
    const std::string text((std::istreambuf_iterator<char>(locks)), std::istreambuf_iterator<char>());
    Holder holder;
    holder.pid = QtSerialPort::flockHolder(text, major(st.st_dev), minor(st.st_dev), st.st_ino);
    if (holder.pid > 0) std::getline(std::ifstream("/proc/" + std::to_string(holder.pid) + "/comm"), holder.name);
    return holder;
}

} // namespace

std::optional<QtSerialPort::LineSettings> QtSerialPort::parseLineSettings(const std::string& text)
{
    const std::optional<zeltra::LineSettings> line = zeltra::LineSettings::parse(text);
    if (!line) return {};
    LineSettings s;
    s.baud = static_cast<qint32>(line->baud);
    switch (line->parity) {
    case zeltra::LineSettings::Parity::None: s.parity = QSerialPort::NoParity; break;
    case zeltra::LineSettings::Parity::Even: s.parity = QSerialPort::EvenParity; break;
    case zeltra::LineSettings::Parity::Odd: s.parity = QSerialPort::OddParity; break;
    case zeltra::LineSettings::Parity::Mark: s.parity = QSerialPort::MarkParity; break;
    case zeltra::LineSettings::Parity::Space: s.parity = QSerialPort::SpaceParity; break;
    }
    s.dataBits = static_cast<QSerialPort::DataBits>(line->dataBits);
    switch (line->stopBits) {
    case zeltra::LineSettings::StopBits::One: s.stopBits = QSerialPort::OneStop; break;
    case zeltra::LineSettings::StopBits::OneAndHalf: s.stopBits = QSerialPort::OneAndHalfStop; break;
    case zeltra::LineSettings::StopBits::Two: s.stopBits = QSerialPort::TwoStop; break;
    }
    return s;
}

// Errors Qt raises inside open, close and the settings answer our own call: the call's
// result reports them, not onError.
class QtSerialPort::Quiet {
public:
    explicit Quiet(QtSerialPort& port) : port_(port) { ++port_.quiet_; }
    ~Quiet() { --port_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    QtSerialPort& port_;
};

// Holds Qt's readyRead back from the link for as long as it lives; when the outermost hold
// ends, bytes that came in meanwhile are announced from the event loop.
class QtSerialPort::Hold {
public:
    explicit Hold(QtSerialPort& port) : port_(port) { ++port_.held_; }
    ~Hold() { port_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QtSerialPort& port_;
};

QtSerialPort::QtSerialPort()
{
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { notifyReceive(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { lineError(error); });
}

QtSerialPort::~QtSerialPort()
{
    // Nothing may reach the link while the port goes away.
    onReceive = nullptr;
    onError = nullptr;
    port_.disconnect();
    if (port_.isOpen()) port_.close();
    unlockDevice(lock_);
}

std::string QtSerialPort::deviceFor(int n) const { return ComPortMap::fromSystem().device(n); }

std::string QtSerialPort::devicePath() const { return path_.empty() ? deviceFor(number_) : path_; }

std::string QtSerialPort::systemLocation(const std::string& portName)
{
    const auto startsWith = [&](const char* prefix) { return portName.rfind(prefix, 0) == 0; };
    if (startsWith("/") || startsWith("./") || startsWith("../")) return portName;
    return deviceNamed(portName);
}

long QtSerialPort::flockHolder(const std::string& procLocks, unsigned major, unsigned minor, unsigned long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 4242 00:1b:3 0 EOF"; a waiter's line has "->" before its kind.
    std::istringstream lines(procLocks);
    for (std::string text; std::getline(lines, text);) {
        std::istringstream fields(text);
        std::string id, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> id >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") continue;
        unsigned fileMajor = 0, fileMinor = 0;
        unsigned long fileInode = 0;
        char colon1 = 0, colon2 = 0;
        std::istringstream numbers(file);
        numbers >> std::hex >> fileMajor >> colon1 >> fileMinor >> colon2 >> std::dec >> fileInode;
        if (numbers && colon1 == ':' && colon2 == ':' && fileMajor == major && fileMinor == minor &&
            fileInode == inode && pid > 0)
            return pid;
    }
    return 0;
}

PortError QtSerialPort::openFailure(QSerialPort::SerialPortError error, const std::string& device,
                                    const std::string& reason, bool deviceAccessible, long holderPid,
                                    const std::string& holderName)
{
    const std::string said = device + ": " + reason;
    std::string program = "Another program";
    if (holderPid > 0)
        program += " (process " + std::to_string(holderPid) + (holderName.empty() ? "" : ", " + holderName) + ")";
    PortError busy{PortErrorKind::Busy, said + "\n" + program + " is using the port: close it, or choose another port.",
                   device, reason};
    busy.holderPid = holderPid;
    busy.holderName = holderName;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return {PortErrorKind::NoSuchDevice, said, device, reason};
    case QSerialPort::PermissionError:
        if (deviceAccessible) return busy;
        return {PortErrorKind::PermissionDenied,
                said + "\nThis user may not use serial ports. Add it to the dialout group with "
                       "\"sudo usermod -aG dialout $USER\", then log out and in again.",
                device, reason};
    case QSerialPort::ResourceError:
        // An open that fails with "Input/output error": a built-in port without its chip, say.
        return {PortErrorKind::IoError, said, device, reason};
    default:
        return {PortErrorKind::Other, said, device, reason};
    }
}

bool QtSerialPort::open()
{
    const std::string name = devicePath();
    const std::string device = systemLocation(name);
    if (port_.isOpen()) {
        error_ = {PortErrorKind::Busy, device + ": already open", device, "already open"};
        return false;
    }
    if (name.empty()) {
        error_ = {PortErrorKind::NoSuchDevice,
                  "COM" + std::to_string(number_) + ": no such device" + unmappedHint(number_)};
        return false;
    }
    int refused = 0;
    lock_ = lockDevice(device, refused);
    if (refused != 0) {
        const Holder holder = holderOf(device);
        error_ = openFailure(QSerialPort::PermissionError, device, std::strerror(refused), true, holder.pid,
                             holder.name);
        return false;
    }
    Quiet quiet(*this);
    port_.setPortName(QString::fromStdString(name));
    if (!port_.open(QIODevice::ReadWrite)) {
        unlockDevice(std::exchange(lock_, -1));
        const QSerialPort::SerialPortError error = port_.error();
        const Holder holder = error == QSerialPort::PermissionError ? holderOf(device) : Holder{};
        error_ = openFailure(error, device, port_.errorString().toStdString(), mayUse(device), holder.pid,
                             holder.name);
        port_.clearError();
        return false;
    }
    port_.setFlowControl(QSerialPort::NoFlowControl);
    announced_ = 0;
    error_ = {};
    return true;
}

void QtSerialPort::close()
{
    Quiet quiet(*this);
    if (port_.isOpen()) port_.close();
    unlockDevice(std::exchange(lock_, -1));
    port_.clearError();
    announced_ = 0;
}

bool QtSerialPort::isOpen() const { return port_.isOpen(); }

bool QtSerialPort::applySettings(const PortSettings& settings)
{
    const auto line = parseLineSettings(settings.settings);
    if (!line) {
        error_ = {PortErrorKind::Other, "unusable line settings \"" + settings.settings + "\"",
                  systemLocation(devicePath())};
        return false;
    }
    Quiet quiet(*this);
    // On a closed port Qt keeps the settings and applies them when it opens.
    bool ok = port_.setBaudRate(line->baud);
    ok = port_.setParity(line->parity) && ok;
    ok = port_.setDataBits(line->dataBits) && ok;
    ok = port_.setStopBits(line->stopBits) && ok;
    ok = port_.setFlowControl(QSerialPort::NoFlowControl) && ok;
    // The buffer sizes stay Qt's: an unlimited read buffer never throttles the line, and
    // the link reads everything at every notification anyway.
    port_.setReadBufferSize(0);
    if (!ok) {
        const std::string reason = port_.errorString().toStdString();
        error_ = {PortErrorKind::Other, reason, systemLocation(devicePath()), reason};
        port_.clearError();
    }
    if (settings.outBufferCount == 0) clearOutput();
    if (settings.inBufferCount == 0) clearInput();
    return ok;
}

void QtSerialPort::drainSystemInput()
{
    for (int i = 0; i < maxPulls && port_.waitForReadyRead(0); ++i) {
    }
    // A drain ends with Qt's "timed out"; that is not a fault of the line.
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
}

void QtSerialPort::clearInput()
{
    if (!port_.isOpen()) return;
    Hold hold(*this);
    drainSystemInput();
    port_.clear(QSerialPort::Input);
    port_.readAll();
    announced_ = 0;
}

void QtSerialPort::clearOutput()
{
    if (!port_.isOpen()) return;
    // On a line that is gone the clear fails too; that is the caller's own call, not news.
    Quiet quiet(*this);
    port_.clear(QSerialPort::Output);
}

bool QtSerialPort::write(const Bytes& bytes)
{
    if (!port_.isOpen()) return false;
    Hold hold(*this);
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    const qint64 accepted = port_.write(data);
    // Qt writes from the event loop; hand the bytes to the system now, as the original
    // control did, so that a frame written just before a close or a blocking wait goes out.
    for (int i = 0; i < maxPulls && port_.bytesToWrite() > 0; ++i)
        if (!port_.waitForBytesWritten(0)) break;
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
    return accepted == data.size();
}

Bytes QtSerialPort::readAll()
{
    if (!port_.isOpen()) return {};
    Hold hold(*this);
    drainSystemInput();
    const QByteArray data = port_.readAll();
    announced_ = 0;
    return Bytes(data.begin(), data.end());
}

std::size_t QtSerialPort::bytesWaiting()
{
    if (!port_.isOpen()) return 0;
    // Counting what the system holds means taking it into Qt's buffer; the hold announces it
    // afterwards if nobody reads it meanwhile.
    Hold hold(*this);
    drainSystemInput();
    return static_cast<std::size_t>(port_.bytesAvailable());
}

void QtSerialPort::notifyReceive()
{
    if (held_ > 0) return; // release() looks at the buffer when the hold ends
    Hold hold(*this);
    announced_ = port_.bytesAvailable();
    if (onReceive) onReceive();
}

void QtSerialPort::release()
{
    if (--held_ > 0) return;
    if (receivePosted_ || !port_.isOpen() || port_.bytesAvailable() <= announced_) return;
    receivePosted_ = true;
    QMetaObject::invokeMethod(
        &port_,
        [this] {
            receivePosted_ = false;
            if (port_.isOpen()) notifyReceive();
        },
        Qt::QueuedConnection);
}

bool QtSerialPort::deviceStillThere() const
{
    struct stat node {};
    return ::stat(systemLocation(devicePath()).c_str(), &node) == 0;
}

bool QtSerialPort::lineHungUp()
{
    pollfd line{static_cast<int>(port_.handle()), POLLIN, 0};
    if (line.fd < 0) return true;
    return ::poll(&line, 1, 0) < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialPort::lineError(QSerialPort::SerialPortError error)
{
    if (quiet_ > 0) return;
    switch (error) {
    case QSerialPort::ResourceError:
        // Qt also calls "resource error" a read notification whose bytes a drain took first
        // (EAGAIN, "Resource temporarily unavailable"), and stops its read notifications for it.
        // A line that has not hung up and whose device is still there is no fault: reading
        // starts again (setReadBufferSize restarts Qt's notifications), and bytes that came
        // meanwhile are announced.
        if (!lineHungUp() && deviceStillThere()) {
            port_.clearError();
            port_.setReadBufferSize(0);
            if (held_ == 0) {
                ++held_;
                release();
            }
            return;
        }
        break;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        // Qt says "read error" both when the device is gone (a hung-up pty reads end of file)
        // and when a read notification finds its bytes already taken by a drain, with whatever
        // errno was left; a busy machine makes the second common. Only a line that hung up is
        // a fault.
        if (lineHungUp()) break;
        port_.clearError();
        return;
    default:
        // The rest answer our own calls, which report them through their results.
        return;
    }
    // Qt's text alone names no port. A line that hung up reads end of file, and Qt's text
    // for that is whatever errno was left over ("Numerical result out of range"): not quoted.
    const bool hungUp = lineHungUp();
    const std::string device = systemLocation(devicePath());
    const std::string reason = error == QSerialPort::ResourceError ? port_.errorString().toStdString() : "";
    error_ = {hungUp ? PortErrorKind::HungUp : PortErrorKind::IoError,
              device + ": " +
                  (hungUp ? "the line hung up: the device was unplugged or closed" +
                                (reason.empty() ? "" : " (" + reason + ")")
                          : reason),
              device, reason};
    const PortError reported = error_;
    if (held_ > 0) {
        // Raised from inside a read or write: let the caller finish first.
        QMetaObject::invokeMethod(
            &port_, [this, reported] { if (onError) onError(reported); }, Qt::QueuedConnection);
        return;
    }
    if (onError) onError(reported);
}

} // namespace zeltra
