#pragma once

#include "toolkit/SerialPort.h"

#include <QSerialPort>

#include <cstdint>
#include <optional>
#include <string>

namespace zeltra {

// The serial port of the running program, over QSerialPort. Needs Qt Core and Qt SerialPort
// only, so that the command-line tool can use it too.
//
// Receive notifications are raised from the event loop only. The link reads inside its
// notification after a blocking wait, and readAll() pulls in what the operating system holds
// as well as what Qt has buffered; Qt's own readyRead is held back while we read or write
// (and while the link handles a notification), and raised afterwards if bytes came in
// meanwhile, so that no byte waits unannounced.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    void setPortNumber(int n) override { number_ = n; }
    int portNumber() const override { return number_; }
    void setDevicePath(const std::string& path) override { path_ = path; }
    std::string deviceFor(int n) const override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override;
    void clearOutput() override;
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override;
    PortError lastError() const override { return error_; }

    struct LineSettings {
        qint32 baud = 0;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    // "baud,parity,data,stop" as in "38400,n,8,1"; parity n, e, o, m or s; nullopt when the
    // text is not of that form.
    static std::optional<LineSettings> parseLineSettings(const std::string& text);

    // The device open() uses: the explicit path, else the COM number's device.
    std::string devicePath() const;

    // The device Qt opens for a port name: a name without a folder is one in /dev.
    static std::string systemLocation(const std::string& portName);

    // How a failed open is reported. deviceAccessible: whether this user may read and write
    // the device at all, which tells "permission denied" from "in use" (Qt reports both as
    // PermissionError). holderPid and holderName: who holds a port in use, where known.
    static PortError openFailure(QSerialPort::SerialPortError error, const std::string& device,
                                 const std::string& reason, bool deviceAccessible, long holderPid = 0,
                                 const std::string& holderName = {});

    // The process that holds a whole-file lock (flock) on the file major:minor:inode, as a
    // /proc/locks text lists it; 0 when it lists none.
    static long flockHolder(const std::string& procLocks, unsigned major, unsigned minor, unsigned long inode);

private:
    class Hold;
    class Quiet;
    void notifyReceive();
    // Whether the device behind the open port is gone.
    bool lineHungUp();
    // Whether the device node is still in the file system (a pulled adapter's goes).
    bool deviceStillThere() const;
    void lineError(QSerialPort::SerialPortError error);
    void release();
    void drainSystemInput();

    QSerialPort port_;
    // Our own open of the device while the port is open, which holds its lock; -1 for none.
    int lock_ = -1;
    int number_ = 1;
    std::string path_;
    PortError error_;
    // Depth of the calls (ours and the link's notification handler) during which Qt's
    // readyRead must not reach the link.
    int held_ = 0;
    // Bytes in Qt's buffer that the link has been told about.
    std::int64_t announced_ = 0;
    bool receivePosted_ = false;
    int quiet_ = 0;
};

} // namespace zeltra
