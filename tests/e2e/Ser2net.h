#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zeltra::testing {

// The Debian package's serial device server.
inline const char* const Ser2netPath = "/usr/sbin/ser2net";

inline bool ser2netInstalled() { return QFile::exists(QString::fromLatin1(Ser2netPath)); }

// ser2net in a child process, serving one device on loopback TCP ports, one per scheme: raw
// ("tcp") or with the COM port control option ("rfc2217"). Its configuration and pid file live
// in `folder`.
class Ser2net {
public:
    Ser2net(const std::string& device, const std::vector<std::string>& schemes, const QString& folder)
    {
        const QString config = QDir(folder).filePath(QStringLiteral("ser2net.yaml"));
        std::ofstream yaml(config.toStdString());
        yaml << "%YAML 1.1\n---\n";
        for (const std::string& scheme : schemes) {
            const bool rfc2217 = scheme == "rfc2217";
            const int port = freePort();
            ports_.emplace_back(scheme, port);
            yaml << "connection: &" << scheme << "\n"
                 << "    accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1," << port << "\n"
                 << "    enable: on\n"
                 // The same text for every accepter: ser2net tells one device from another by it,
                 // and refuses a second connection to the same one.
                 << "    connector: serialdev," << device << ",38400n81,local\n";
        }
        yaml.close();
        process_.setProgram(QString::fromLatin1(Ser2netPath));
        process_.setArguments({QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                               QDir(folder).filePath(QStringLiteral("ser2net.pid"))});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        // Listening, found without a connection, which would take the device for a while.
        for (int i = 0; i < 500 && !ready(); ++i)
            QThread::msleep(10);
    }
    ~Ser2net()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    bool ready() const
    {
        for (const auto& [scheme, port] : ports_)
            if (!listening(port)) return false;
        return !ports_.empty();
    }
    // The port name that reaches the device: "tcp://127.0.0.1:PORT" or "rfc2217://...".
    std::string portName(const std::string& scheme) const
    {
        for (const auto& [which, port] : ports_)
            if (which == scheme) return scheme + "://127.0.0.1:" + std::to_string(port);
        return {};
    }
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

private:
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // Whether the system lists the port as listening (state 0A in /proc/net/tcp).
    bool listening(int port) const
    {
        if (process_.state() != QProcess::Running) return false;
        // "  0: 0100007F:B7A1 00000000:0000 0A ...": number, local address, remote address, state.
        std::ifstream table("/proc/net/tcp");
        char local[16];
        std::snprintf(local, sizeof local, "0100007F:%04X", port);
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string number, address, remote, state;
            if (fields >> number >> address >> remote >> state && address == local && state == "0A") return true;
        }
        return false;
    }

    std::vector<std::pair<std::string, int>> ports_;
    QProcess process_;
};

} // namespace zeltra::testing
