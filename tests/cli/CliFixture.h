#pragma once

#include "cli/Cli.h"
#include "presets/PresetWriter.h"
#include "sim/InProcessDevice.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <poll.h>

namespace zeltra::testing {

namespace fs = std::filesystem;

// Virtual time stands in for the Qt event loop; a watched descriptor is looked at between
// events, as the loop's notifier would.
class ManualPump : public EventPump {
public:
    explicit ManualPump(ManualScheduler& clock) : clock_(clock) {}
    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) override
    {
        return clock_.runUntil(
            [&] {
                if (react_ && readable()) react_();
                return done();
            },
            limitMs);
    }
    void watch(std::intptr_t descriptor, std::function<void()> react) override
    {
        descriptor_ = static_cast<int>(descriptor);
        react_ = std::move(react);
    }

private:
    bool readable() const
    {
        pollfd watched{descriptor_, POLLIN, 0};
        return descriptor_ >= 0 && ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
    }

    ManualScheduler& clock_;
    int descriptor_ = -1;
    std::function<void()> react_;
};

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The preset file the editor's writer gives after a connect to a device holding `state`: what
// the window's save writes, reached through the window's own load.
inline std::string editorFileFor(const DeviceState& state)
{
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    InProcessDevice device(clock, port, state);
    RecordingDialogs dialogs;
    Editor editor({clock, port, dialogs});
    editor.eqGroups.initialise();
    port.setDevicePath("/dev/virtual");
    editor.form.mnulianji.userClick();
    EXPECT_TRUE(clock.runUntil([&] { return editor.form.online(); }, 20000));
    return presetFileContent(editor.form).value_or("");
}

// `zeltra` run in-process against a simulated device on virtual time, in a scratch folder.
struct CliFixture : ::testing::Test {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    InProcessDevice device{clock, port};
    ManualPump pump{clock};
    std::ostringstream out, err;
    std::istringstream stdIn; // standard input
    fs::path dir;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zeltra-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    int run(QStringList arguments)
    {
        out.str({});
        err.str({});
        arguments.prepend(QStringLiteral("zeltra"));
        cli::CliPlatform platform{clock, port, pump};
        cli::Console console{out, err, false, &stdIn};
        return cli::run(arguments, platform, console);
    }

    // Every frame the device took in, as uppercase hex pairs. alsoOnReceived, when set, is
    // told of everything the device takes in, as the model tells it.
    std::vector<std::string> framesReceived;
    std::function<void(DeviceModel::Received kind, const Bytes& bytes)> alsoOnReceived;
    void recordFrames()
    {
        device.model().onReceived = [this](DeviceModel::Received kind, const Bytes& bytes) {
            if (alsoOnReceived) alsoOnReceived(kind, bytes);
            if (kind != DeviceModel::Received::Frame) return;
            std::string hex;
            for (std::uint8_t b : bytes) {
                char buf[4];
                std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", b);
                hex += buf;
            }
            framesReceived.push_back(hex);
        };
    }
};

inline QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace zeltra::testing
