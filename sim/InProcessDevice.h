#pragma once

#include "sim/DeviceModel.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/ScriptedSerialPort.h"

namespace zeltra {

// A DeviceModel at the far end of a ScriptedSerialPort, on virtual time: whatever the host
// writes reaches the model, and the answer arrives after the device's latency, its reply
// delay and, unless switched off, the time the bytes take on a 38400-baud line.
class InProcessDevice {
public:
    InProcessDevice(ManualScheduler& scheduler, ScriptedSerialPort& port,
                    DeviceState working = DeviceState::startValues());
    ~InProcessDevice();
    InProcessDevice(const InProcessDevice&) = delete;
    InProcessDevice& operator=(const InProcessDevice&) = delete;

    DeviceModel& model() { return model_; }
    const DeviceModel& model() const { return model_; }

    int latencyMs = 1;     // from the last byte in to the first byte out
    bool wireTime = true;  // each byte takes 10 bits at 38400 baud, in both directions
    int baud = 38400;
    // A frame still unfinished when the line from the host has been quiet this long is
    // forgotten, as by a receiver with an inter-byte timeout. 0: it waits for ever, and a frame
    // that lost a byte on the way is finished by the first bytes of the next write.
    int frameGapMs = 0;

private:
    void onWrite(const Bytes& written);

    ManualScheduler& scheduler_;
    ScriptedSerialPort& port_;
    DeviceModel model_;
    // When each direction of the line is free again, in microseconds of virtual time.
    double hostLineFreeUs_ = 0;
    double deviceLineFreeUs_ = 0;
};

} // namespace zeltra
