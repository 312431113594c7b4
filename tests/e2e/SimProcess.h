#pragma once

#include <QProcess>
#include <QStringList>

#include <string>

namespace zeltra::testing {

// zeltra-sim in a child process; the device path is its first line of output.
class SimProcess {
public:
    explicit SimProcess(const QStringList& args = {})
    {
        process_.setProgram(QStringLiteral(ZELTRA_SIM_PATH));
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        device_ = process_.readLine().trimmed().toStdString();
    }
    ~SimProcess() { stop(); }

    const std::string& device() const { return device_; }

    // SIGTERM, then the exit code (-1 when it did not end cleanly).
    int stop()
    {
        if (process_.state() == QProcess::NotRunning) return process_.exitCode();
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(1000);
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
    std::string device_;
};

} // namespace zeltra::testing
