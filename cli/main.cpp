// zeltra: the command-line tool. Wiring only: the Qt Core event loop, the scheduler and serial
// port the editor uses, and the standard streams.
#include "cli/Cli.h"
#include "cli/PortDrain.h"
#include "cli/Terminal.h"
#include "qt/QtEventPump.h"
#include "qt/QtScheduler.h"
#include "qt/SystemSerialPort.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>

namespace {

// A room's own scheduler, port and event loop, made on the room's thread.
class ThreadPlatform : public zeltra::cli::RoomPlatform {
public:
    zeltra::cli::CliPlatform& platform() override { return platform_; }

private:
    zeltra::QtScheduler scheduler_;
    zeltra::SystemSerialPort port_;
    zeltra::QtEventPump pump_;
    zeltra::cli::CliPlatform platform_{scheduler_, port_, pump_, zeltra::cli::waitUntilSent};
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    zeltra::cli::useUtf8Console();
    zeltra::QtScheduler scheduler;
    zeltra::SystemSerialPort port;
    zeltra::QtEventPump pump;
    zeltra::cli::CliPlatform platform{scheduler, port, pump, zeltra::cli::waitUntilSent,
                                      [](const std::string&) { return std::make_unique<ThreadPlatform>(); }};
    zeltra::cli::Console console{std::cout, std::cerr, zeltra::cli::standardErrorIsTerminal(), &std::cin};
    const int status = zeltra::cli::run(QCoreApplication::arguments(), platform, console);
    std::cout.flush();
    return status;
}
