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

inline const Bytes Poll{0xD7};
inline const Bytes Ready{0x5A, 0x79};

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
    // A device that answers polls and acknowledges every frame with its group and item.
    void attachAcknowledgingDevice()
    {
        port.peer = [this](const Bytes& w) {
            if (w == Poll)
                port.arrive(Ready, 1);
            else if (w.size() >= 9)
                port.arrive({0x35, 0x82, w[7], w[8]}, 1);
        };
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
