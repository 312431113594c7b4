#include "qt/WinSerialPort.h"

#include "toolkit/ComPortMap.h"
#include "toolkit/LineSettings.h"
#include "toolkit/WideText.h"

#include <QMetaObject>
#include <QWinEventNotifier>

#include <algorithm>
#include <cwctype>

namespace zeltra {

namespace {

// Bounds the loops that take completed reads: a line that never goes quiet must not hang us.
constexpr int maxPulls = 64;
constexpr DWORD readChunk = 4096;
// A frame of the link is at most a few hundred bytes: at 38400 baud well under a second.
constexpr DWORD writeWaitMs = 2000;

std::wstring formatMessage(DWORD code, DWORD language)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring out = length > 0 && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    while (!out.empty() && std::iswspace(static_cast<wint_t>(out.back()))) out.pop_back();
    return out;
}

PortErrorKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
        return PortErrorKind::NoSuchDevice;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // Windows says "access denied" for a port another program holds.
        return PortErrorKind::Busy;
    default:
        return PortErrorKind::Other;
    }
}

BYTE parityOf(LineSettings::Parity parity)
{
    switch (parity) {
    case LineSettings::Parity::Even: return EVENPARITY;
    case LineSettings::Parity::Odd: return ODDPARITY;
    case LineSettings::Parity::Mark: return MARKPARITY;
    case LineSettings::Parity::Space: return SPACEPARITY;
    case LineSettings::Parity::None: break;
    }
    return NOPARITY;
}

BYTE stopBitsOf(LineSettings::StopBits stop)
{
    switch (stop) {
    case LineSettings::StopBits::OneAndHalf: return ONE5STOPBITS;
    case LineSettings::StopBits::Two: return TWOSTOPBITS;
    case LineSettings::StopBits::One: break;
    }
    return ONESTOPBIT;
}

} // namespace

std::string windowsErrorText(DWORD code)
{
    std::wstring text = formatMessage(code, MAKELANGID(LANG_CHINESE_SIMPLIFIED, SUBLANG_CHINESE_SIMPLIFIED));
    if (text.empty()) text = formatMessage(code, 0);
    if (text.empty()) return "error " + std::to_string(code);
    return fromWide(text);
}

WinSerialPort::WinSerialPort() : readBuffer_(readChunk) {}

WinSerialPort::~WinSerialPort()
{
    // Nothing may reach the link while the port goes away.
    onReceive = nullptr;
    onError = nullptr;
    close();
}

std::string WinSerialPort::deviceFor(int n) const { return ComPortMap::fromSystem().device(n); }

std::string WinSerialPort::devicePath() const { return path_.empty() ? deviceFor(number_) : path_; }

std::wstring WinSerialPort::systemName(const std::string& device)
{
    std::string upper = device;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool com = upper.size() > 3 && upper.compare(0, 3, "COM") == 0 &&
                     upper.find_first_not_of("0123456789", 3) == std::string::npos;
    return com ? L"\\\\.\\" + toWide(upper) : toWide(device);
}

bool WinSerialPort::open()
{
    if (isOpen()) {
        error_ = {PortErrorKind::Busy, devicePath() + ": already open"};
        return false;
    }
    const std::string device = devicePath();
    if (device.empty()) {
        error_ = {PortErrorKind::NoSuchDevice, "COM" + std::to_string(number_) + ": no such device",
                  "COM" + std::to_string(number_)};
        return false;
    }
    const HANDLE handle = CreateFileW(systemName(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        std::string detail = device + ": " + windowsErrorText(code);
        if (kindOf(code) == PortErrorKind::Busy)
            detail += "\nAnother program is using the port: close it, or choose another port.";
        error_ = {kindOf(code), detail, device, windowsErrorText(code)};
        return false;
    }
    handle_ = handle;
    readEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A read waits for its first byte, then returns once the line has been quiet for a
    // millisecond: a reply's bytes come together, and nothing waits for a full buffer.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 1;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutConstant = writeWaitMs;
    if (!readEvent_ || !writeEvent_ || !SetCommTimeouts(handle_, &timeouts)) {
        const DWORD code = GetLastError();
        close();
        error_ = {PortErrorKind::Other, device + ": " + windowsErrorText(code), device, windowsErrorText(code)};
        return false;
    }
    received_.clear();
    lost_ = false;
    error_ = {};
    notifier_ = std::make_unique<QWinEventNotifier>(readEvent_);
    QObject::connect(notifier_.get(), &QWinEventNotifier::activated, notifier_.get(), [this] { readCompleted(); });
    // A read that cannot start reports the line's fault through onError, from the event loop.
    startRead();
    return true;
}

void WinSerialPort::close()
{
    if (!isOpen()) return;
    notifier_.reset();
    if (reading_) {
        // The read's buffer must outlive the read: wait for its cancellation to land.
        CancelIoEx(handle_, &readOverlapped_);
        DWORD n = 0;
        GetOverlappedResult(handle_, &readOverlapped_, &n, TRUE);
        reading_ = false;
    }
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (readEvent_) CloseHandle(readEvent_);
    if (writeEvent_) CloseHandle(writeEvent_);
    readEvent_ = writeEvent_ = nullptr;
    received_.clear();
}

bool WinSerialPort::applySettings(const PortSettings& settings)
{
    const auto line = LineSettings::parse(settings.settings);
    if (!line) {
        error_ = {PortErrorKind::Other, "unusable line settings \"" + settings.settings + "\""};
        return false;
    }
    if (!isOpen()) {
        error_ = {PortErrorKind::Other, devicePath() + ": the port is not open"};
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool ok = GetCommState(handle_, &dcb) != 0;
    dcb.BaudRate = static_cast<DWORD>(line->baud);
    dcb.ByteSize = static_cast<BYTE>(line->dataBits);
    dcb.Parity = parityOf(line->parity);
    dcb.StopBits = stopBitsOf(line->stopBits);
    dcb.fBinary = TRUE;
    dcb.fParity = line->parity != LineSettings::Parity::None;
    // No flow control of any kind: the processor's cable carries data lines only.
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    ok = ok && SetCommState(handle_, &dcb) != 0;
    if (ok && settings.inBufferSize > 0 && settings.outBufferSize > 0)
        SetupComm(handle_, static_cast<DWORD>(settings.inBufferSize), static_cast<DWORD>(settings.outBufferSize));
    if (!ok) {
        const std::string reason = windowsErrorText(GetLastError());
        error_ = {PortErrorKind::Other, devicePath() + ": " + reason, devicePath(), reason};
    }
    if (settings.outBufferCount == 0) clearOutput();
    if (settings.inBufferCount == 0) clearInput();
    return ok;
}

bool WinSerialPort::startRead()
{
    if (!isOpen() || reading_ || lost_) return isOpen() && !lost_;
    readOverlapped_ = OVERLAPPED{};
    readOverlapped_.hEvent = readEvent_;
    // The event is signalled when the read ends, at once or later: either way collect() takes it.
    if (!ReadFile(handle_, readBuffer_.data(), readChunk, nullptr, &readOverlapped_)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            lineLost(code);
            return false;
        }
    }
    reading_ = true;
    return true;
}

bool WinSerialPort::collect()
{
    for (int i = 0; i < maxPulls && isOpen() && reading_; ++i) {
        DWORD n = 0;
        if (!GetOverlappedResult(handle_, &readOverlapped_, &n, FALSE)) {
            const DWORD code = GetLastError();
            if (code == ERROR_IO_INCOMPLETE) return true; // still waiting for a byte
            reading_ = false;
            if (code == ERROR_OPERATION_ABORTED) return startRead(); // a purge of ours
            lineLost(code);
            return false;
        }
        reading_ = false;
        received_.insert(received_.end(), readBuffer_.begin(), readBuffer_.begin() + n);
        if (!startRead()) return false;
    }
    return true;
}

void WinSerialPort::readCompleted()
{
    collect();
    // With no read under way nothing resets the event, and the notifier would fire for ever.
    if (!reading_ && readEvent_) ResetEvent(readEvent_);
    if (!received_.empty()) announce();
}

void WinSerialPort::announce()
{
    if (notifying_) {
        // The link is inside its notification (a blocking wait, say): tell it again afterwards.
        announceAgain_ = true;
        return;
    }
    notifying_ = true;
    if (onReceive) onReceive();
    notifying_ = false;
    if (announceAgain_ && isOpen() && !received_.empty()) {
        announceAgain_ = false;
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { if (isOpen() && !received_.empty()) announce(); }, Qt::QueuedConnection);
    }
    announceAgain_ = false;
}

void WinSerialPort::lineLost(DWORD code)
{
    if (lost_) return;
    lost_ = true;
    DWORD errors = 0;
    ClearCommError(handle_, &errors, nullptr);
    const std::string reason = windowsErrorText(code);
    error_ = {PortErrorKind::IoError, devicePath() + ": the line failed: " + reason, devicePath(), reason};
    const PortError reported = error_;
    // Reported from the event loop, after the read or write that found it has returned.
    QMetaObject::invokeMethod(
        notifier_.get(), [this, reported] { if (onError) onError(reported); }, Qt::QueuedConnection);
}

void WinSerialPort::clearInput()
{
    if (!isOpen()) return;
    collect();
    PurgeComm(handle_, PURGE_RXCLEAR);
    collect();
    received_.clear();
}

void WinSerialPort::clearOutput()
{
    if (!isOpen()) return;
    PurgeComm(handle_, PURGE_TXCLEAR);
}

bool WinSerialPort::write(const Bytes& bytes)
{
    if (!isOpen() || lost_) return false;
    if (bytes.empty()) return true;
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeEvent_;
    DWORD written = 0;
    // The bytes reach the system before we return, so that a frame written just before a close
    // or a blocking wait goes out.
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            lineLost(code);
            return false;
        }
        if (WaitForSingleObject(writeEvent_, writeWaitMs) != WAIT_OBJECT_0) {
            CancelIoEx(handle_, &overlapped);
            GetOverlappedResult(handle_, &overlapped, &written, TRUE);
            return false;
        }
    }
    if (!GetOverlappedResult(handle_, &overlapped, &written, TRUE)) {
        lineLost(GetLastError());
        return false;
    }
    return written == bytes.size();
}

Bytes WinSerialPort::readAll()
{
    if (!isOpen()) return {};
    collect();
    Bytes out;
    out.swap(received_);
    return out;
}

std::size_t WinSerialPort::bytesWaiting()
{
    if (!isOpen()) return 0;
    collect();
    return received_.size();
}

} // namespace zeltra
