#pragma once

#include "toolkit/NetworkPortName.h"
#include "toolkit/SerialPort.h"
#include "toolkit/TelnetComPort.h"

#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zeltra {

// A serial port on a device server across the network (toolkit/NetworkPortName.h): with
// tcp://HOST:PORT the connection carries the line's bytes as they are; with rfc2217://HOST:PORT
// it speaks Telnet with the COM port control option (toolkit/TelnetComPort.h), which sets the
// server's port to the link's line settings and escapes the byte FF both ways. Needs Qt Core
// and Qt Network only, so that the command-line tool can use it too.
//
// open() waits up to 3 s for the connection (and, over RFC 2217, for the server to confirm the
// line settings) on a local event loop that leaves out user input: a window keeps painting, and
// nobody can act on it meanwhile.
//
// As with the local port, receive notifications are raised from the event loop only, reads
// take in what the system holds (the link reads right after a blocking wait, when the event
// loop has not run), and bytes taken in while we read or write are announced afterwards.
//
// A connection that ends while the port is open is a line that hung up, reported once through
// onError. A server that answers with a message of its own and closes (a device server whose
// port another client holds says "Port already in use") is reported as busy, its message as
// the reason.
class TcpSerialPort : public SerialPort {
public:
    static constexpr int ConnectTimeoutMs = 3000;

    TcpSerialPort();
    ~TcpSerialPort() override;
    TcpSerialPort(const TcpSerialPort&) = delete;
    TcpSerialPort& operator=(const TcpSerialPort&) = delete;

    void setPortNumber(int n) override { number_ = n; }
    int portNumber() const override { return number_; }
    void setDevicePath(const std::string& path) override { path_ = path; }
    std::string deviceFor(int n) const override;

    bool open() override;
    void close() override;
    // Until close(), also after the connection was lost: the link closes the port it was told
    // has failed.
    bool isOpen() const override { return open_; }
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override;
    void clearOutput() override {}
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override;
    PortError lastError() const override { return error_; }

    // The port name open() uses: the explicit path, else the COM number's device.
    std::string devicePath() const;
    // How long open() waits; ConnectTimeoutMs unless a test needs less.
    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }

    // The message a server sent before it closed the connection, when the line's bytes it sent
    // are one ("Port already in use\r\n" -> "Port already in use"): printable text with words
    // in it. nullopt for anything else, such as the processor's replies.
    static std::optional<std::string> serverMessage(const Bytes& heard);

private:
    class Hold;
    // Runs a local event loop until done() holds, the connection ends, or the wait ran out.
    void waitFor(const std::function<bool()>& done, int ms);
    PortError connectFailure(const std::string& name, bool timedOut) const;
    PortError lineLostError() const;
    bool sendLine();
    // Waits for an RFC 2217 server's answer to the line settings just sent.
    void awaitLineAnswer(int ms);
    void pull();
    void take(const QByteArray& data);
    void send(const Bytes& bytes);
    void notifyReceive();
    void release();
    void socketError(QAbstractSocket::SocketError error);
    void report(const PortError& error);
    void reset();

    QTcpSocket socket_;
    int number_ = 1;
    std::string path_;
    PortError error_;
    NetworkPortName name_;
    TelnetComPort::Line line_;
    std::optional<TelnetComPort> telnet_;
    // The line asked of an RFC 2217 server.
    TelnetComPort::Line sentLine_;
    bool open_ = false;
    // open() or a change of settings waits on its own loop: faults are its to report.
    bool waiting_ = false;
    bool lost_ = false;
    int connectTimeoutMs_ = ConnectTimeoutMs;
    // The line's bytes taken from the connection, not yet read by the link.
    Bytes received_;
    // The first of the line's bytes the connection brought, and whether all of them so far
    // could be a server's message.
    Bytes heard_;
    bool onlyText_ = true;
    // Counts connections: what was queued for an earlier one is dropped.
    std::uint64_t connection_ = 0;
    int held_ = 0;
    std::size_t announced_ = 0;
    bool receivePosted_ = false;
};

} // namespace zeltra
