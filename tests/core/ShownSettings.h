#pragma once

// What an editor shows of a device's settings, and what a clean connect to those settings
// shows, for tests that must tell whether a window holds what its processor holds.

#include "params/Catalogue.h"
#include "presets/PresetLines.h"
#include "sim/InProcessDevice.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zeltra::testing {

// The messages that end a transaction the device did not complete.
inline const std::set<std::string> FailureMessages{
    "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!",
    "通信发生异常!",
    "操  作  失  败!",
    "下载数据失败",
};

inline bool linkIdle(const Form1& form)
{
    return !form.Timer1.enabled() && !form.Timer2.enabled() && !form.Timer3.enabled() && !form.Timer4.enabled();
}

// Every line of a preset file, then the value of every parameter in the catalogue's terms
// (those the file leaves out among them).
inline std::vector<std::string> shownSettings(const Form1& form)
{
    std::vector<std::string> out;
    for (const PresetLine& line : presetLines()) out.push_back(line.name + " = " + presetLineText(form, line));
    for (const Parameter& p : parameters())
        out.push_back(std::string(p.control) + " = " + std::to_string(valueOf(form, p)));
    return out;
}

inline std::string firstDifference(const std::vector<std::string>& shown, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
        if (shown[i] != expected[i]) return "shows " + shown[i] + ", the device holds " + expected[i];
    return shown.size() == expected.size() ? "" : "different lengths";
}

// What an editor that connects over a clean line, on virtual time, shows of these settings.
inline std::vector<std::string> cleanView(const DeviceState& settings)
{
    static std::map<std::string, std::vector<std::string>> seen;
    const std::string key = settings.toText();
    if (const auto it = seen.find(key); it != seen.end()) return it->second;
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    RecordingDialogs dialogs;
    Editor editor({clock, port, dialogs});
    InProcessDevice device(clock, port, settings);
    editor.eqGroups.initialise();
    editor.form.mnulianji.userClick();
    if (!clock.runUntil([&] { return editor.form.online() && editor.form.XTab1.visible(); }, 60000) ||
        !dialogs.messages.empty())
        ADD_FAILURE() << "a clean connect failed";
    return seen[key] = shownSettings(editor.form);
}

} // namespace zeltra::testing
