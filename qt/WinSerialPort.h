#pragma once

#include "toolkit/SerialPort.h"

#include <windows.h>

#include <memory>
#include <string>

class QWinEventNotifier;

namespace zeltra {

// The serial port of the running program on Windows, over the Win32 communications API (Qt
// SerialPort is not built for Windows here). Input is awaited with an overlapped ReadFile whose
// event Qt's event loop watches (QWinEventNotifier); COMMTIMEOUTS make that read return as soon
// as the bytes that came are there (an interval timeout of 1 ms). WaitCommEvent is not used: its completion does not reach every system
// that runs Windows programs (Wine) reliably.
//
// Receive notifications are raised from the event loop only. The link reads inside its
// notification after a blocking wait, so readAll() also collects a read that completed
// meanwhile; a notification that comes while the link handles one is raised again afterwards.
class WinSerialPort : public SerialPort {
public:
    WinSerialPort();
    ~WinSerialPort() override;
    WinSerialPort(const WinSerialPort&) = delete;
    WinSerialPort& operator=(const WinSerialPort&) = delete;

    void setPortNumber(int n) override { number_ = n; }
    int portNumber() const override { return number_; }
    void setDevicePath(const std::string& path) override { path_ = path; }
    std::string deviceFor(int n) const override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override;
    void clearOutput() override;
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override;
    PortError lastError() const override { return error_; }

    // The device open() uses: the explicit path, else the COM number's device.
    std::string devicePath() const;
    // The name CreateFile takes for a device: COM10 and above only open as \\.\COM10.
    static std::wstring systemName(const std::string& device);

private:
    // Starts the next overlapped read unless one is under way; false when the line failed.
    bool startRead();
    // Takes the bytes of a completed read and starts the next; false when the line failed.
    bool collect();
    void readCompleted();
    void lineLost(DWORD code);
    void announce();

    int number_ = 1;
    std::string path_;
    PortError error_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE readEvent_ = nullptr;
    HANDLE writeEvent_ = nullptr;
    OVERLAPPED readOverlapped_{};
    bool reading_ = false;
    Bytes readBuffer_;
    Bytes received_; // read from the system, not yet taken by the link
    std::unique_ptr<QWinEventNotifier> notifier_;
    bool notifying_ = false;
    bool announceAgain_ = false;
    bool lost_ = false;
};

// What Windows says about an error code, in Simplified Chinese where the system has that text,
// else in the user's language; UTF-8, without the trailing line break.
std::string windowsErrorText(DWORD code);

} // namespace zeltra
