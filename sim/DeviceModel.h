#pragma once

#include "link/Frame.h"
#include "sim/BulkFrame.h"
#include "sim/DeviceState.h"
#include "toolkit/SerialPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>

namespace zeltra {

// Ways the simulated device and its line misbehave. All but dropInRate and corruptDownloads shape
// only what goes out: the device still takes in and acts on everything it receives.
struct DeviceFaults {
    bool silent = false;     // answers nothing
    bool noAck = false;      // answers polls, never a frame
    bool garbage = false;    // answers every poll and frame with bytes that match nothing
    double dropRate = 0.0;   // chance that each outgoing byte is lost, 0..1
    double dropInRate = 0.0; // chance that each byte from the host is lost before the device reads it, 0..1
    int delayMs = 0;         // how long the device waits before it answers (applied by the plugs)
    int delayMaxMs = 0;      // above delayMs: each answer waits a time drawn from delayMs..delayMaxMs
    // The first this many bulk downloads after the faults are set reach the device with one byte
    // changed (the microphone phase, kCorruptedAt): a byte the frame has no checksum to catch. A
    // download is a run of bulk frames with no other frame or poll between them, so the copies the
    // host repeats until the acknowledgement are changed alike, and the download after them arrives
    // whole.
    int corruptDownloads = 0;
};

// The processor's side of the protocol, with no clock and no I/O: it is fed the bytes the host
// wrote and gives back the bytes it answers.
class DeviceModel {
public:
    static constexpr std::uint8_t kPollByte = 0xD7;
    static constexpr const std::array<std::uint8_t, 6>& kHeader = FrameHeader;
    static constexpr std::uint8_t kBulkCount = kBulkFrameCount; // the 217-byte bulk frame
    static constexpr int kModeCount = 16;                       // 1..8 user slots, 9..16 preset effects
    static inline const Bytes kGarbage{0x33, 0x44};
    // The bulk frame position corruptDownloads changes: a switch byte, whose 00 and 7F trade places,
    // so that the next load always reads back another value.
    static constexpr std::size_t kCorruptedAt = 57;

    explicit DeviceModel(DeviceState working = DeviceState::startValues());

    // Takes the next bytes of the host's stream; frames may be split over several calls and a
    // call may carry several frames. Returns what the device sends back. Parameter frames and the
    // bulk frame change the working settings (applyParameterFrame, applyBulkFrame), whatever the
    // faults shape of the answer.
    Bytes feed(const Bytes& in);

    // Forgets a frame that was cut off, as when the line was reopened.
    void resync() { pending_.clear(); }

    DeviceState& state() { return working_; }
    const DeviceState& state() const { return working_; }
    // Stored mode 1..16.
    DeviceState& mode(int m);
    const DeviceState& mode(int m) const;

    void setFaults(const DeviceFaults& faults)
    {
        faults_ = faults;
        downloads_ = 0;
    }
    const DeviceFaults& faults() const { return faults_; }
    // The shortest wait before an answer.
    int replyDelayMs() const { return faults_.delayMs; }
    // The wait before the answer that goes out now: delayMs, or a draw from delayMs..delayMaxMs.
    // The plugs ask once per answer.
    int drawReplyDelayMs();
    // Byte drops and drawn delays follow this seed, so a run can be repeated.
    void seed(std::uint32_t value) { random_.seed(value); }

    // The last bulk frame received, all 217 bytes; empty until one arrives.
    const Bytes& lastBulkFrame() const { return lastBulk_; }

    enum class Received { Poll, Frame, Skipped, Lost };
    // Told of every poll byte, every whole frame, every byte skipped while looking for one and
    // every byte from the host that the line lost.
    std::function<void(Received kind, const Bytes& bytes)> onReceived;

private:
    // Changes a bulk frame of one of the first corruptDownloads downloads.
    void corruptDownload(Bytes& frame);
    // Answers the unit at the front of the buffer; false when it needs more bytes.
    bool takeOne(Bytes& out);
    void answerFrame(const Bytes& frame, Bytes& out);
    void answerBlockRequest(std::uint8_t group, std::uint8_t mode, std::uint8_t block, Bytes& out);
    void tell(Received kind, const Bytes& bytes);
    // True with the given chance, from the seeded generator.
    bool chance(double rate);

    DeviceState working_;
    std::array<DeviceState, kModeCount> modes_;
    DeviceFaults faults_;
    std::mt19937 random_{0x5A79};
    Bytes pending_;
    Bytes lastBulk_;
    int downloads_ = 0;       // bulk downloads begun
    bool inDownload_ = false; // the last unit taken in was a bulk frame
};

} // namespace zeltra
