#pragma once

#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

namespace zeltra::testing {

inline Bytes hexBytes(std::string_view hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// An editor on virtual time with a scripted port and recorded dialogs.
struct LinkFixture : ::testing::Test {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& form = editor.form;

    std::vector<Bytes> written() const
    {
        std::vector<Bytes> out;
        for (const auto& w : port.writes) out.push_back(w.bytes);
        return out;
    }
    int countWrites(const Bytes& bytes) const
    {
        int n = 0;
        for (const auto& w : port.writes) n += w.bytes == bytes;
        return n;
    }
    // Puts the link online as a finished connect would, without a device.
    void beOnline()
    {
        ASSERT_TRUE(port.open());
        form.mnulianji.setEnabled(false);
        form.mnutuoji.setEnabled(true);
        form.EqSendEnabled = true;
    }
};

} // namespace zeltra::testing
