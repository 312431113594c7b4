#include "sim/DeviceModel.h"

#include "sim/ParameterFrames.h"

#include <algorithm>
#include <stdexcept>

namespace zeltra {

namespace {

constexpr std::uint8_t kAck0 = 0x35;
constexpr std::uint8_t kAck1 = 0x82;
constexpr std::uint8_t kBlockReply = 0x10;
constexpr std::uint8_t kSlotGroup = 0x12;
constexpr std::uint8_t kBulkAckItem = 0x13;
constexpr std::uint8_t kRecallGroup = 0x11;
constexpr std::size_t kHeaderSize = DeviceModel::kHeader.size();

// The counts of the frames the protocol has. A header followed by any other count is taken
// for noise rather than waited out, so it cannot swallow the frames behind it.
bool knownCount(std::uint8_t count)
{
    switch (count) {
    case 2: case 3: case 4: case 5: case 7: case DeviceModel::kBulkCount:
        return true;
    default:
        return false;
    }
}

} // namespace

DeviceModel::DeviceModel(DeviceState working) : working_(std::move(working))
{
    // A device fresh from the factory holds its start settings in every user slot.
    for (int m = 1; m <= 8; ++m) modes_[m - 1] = working_;
    for (int n = 1; n <= 8; ++n) modes_[8 + n - 1] = DeviceState::factoryEffect(n);
}

DeviceState& DeviceModel::mode(int m)
{
    if (m < 1 || m > kModeCount) throw std::out_of_range("no such mode");
    return modes_[m - 1];
}

const DeviceState& DeviceModel::mode(int m) const
{
    if (m < 1 || m > kModeCount) throw std::out_of_range("no such mode");
    return modes_[m - 1];
}

void DeviceModel::tell(Received kind, const Bytes& bytes)
{
    if (onReceived) onReceived(kind, bytes);
}

bool DeviceModel::chance(double rate)
{
    // mt19937 output is fixed by the standard, so the same seed gives the same run on every
    // platform (the distributions are not).
    return static_cast<double>(random_()) / 4294967296.0 < rate;
}

int DeviceModel::drawReplyDelayMs()
{
    if (faults_.delayMaxMs <= faults_.delayMs) return faults_.delayMs;
    const auto span = static_cast<std::uint32_t>(faults_.delayMaxMs - faults_.delayMs) + 1;
    return faults_.delayMs + static_cast<int>(random_() % span);
}

Bytes DeviceModel::feed(const Bytes& in)
{
    if (faults_.dropInRate > 0) {
        for (std::uint8_t b : in) {
            if (chance(faults_.dropInRate))
                tell(Received::Lost, {b});
            else
                pending_.push_back(b);
        }
    } else {
        pending_.insert(pending_.end(), in.begin(), in.end());
    }
    Bytes out;
    while (!pending_.empty() && takeOne(out)) {
    }
    if (faults_.silent) return {};
    if (faults_.dropRate > 0) {
        Bytes kept;
        for (std::uint8_t b : out)
            if (!chance(faults_.dropRate)) kept.push_back(b);
        out.swap(kept);
    }
    return out;
}

bool DeviceModel::takeOne(Bytes& out)
{
    auto consume = [this](std::size_t n) {
        Bytes unit(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        return unit;
    };

    if (pending_.front() == kPollByte) {
        inDownload_ = false;
        tell(Received::Poll, consume(1));
        if (faults_.garbage)
            out.insert(out.end(), kGarbage.begin(), kGarbage.end());
        else
            out.insert(out.end(), {0x5A, 0x79});
        return true;
    }

    // Look for the header; a byte that cannot begin one is skipped.
    const std::size_t have = std::min(pending_.size(), kHeaderSize);
    const bool headerSoFar = std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(have),
                                        kHeader.begin());
    if (!headerSoFar || (pending_.size() > kHeaderSize && !knownCount(pending_[kHeaderSize]))) {
        tell(Received::Skipped, consume(1));
        return true;
    }
    if (pending_.size() <= kHeaderSize) return false;
    const std::size_t length = kHeaderSize + 1 + pending_[kHeaderSize];
    if (pending_.size() < length) return false;

    Bytes frame = consume(length);
    corruptDownload(frame);
    tell(Received::Frame, frame);
    Bytes answer;
    answerFrame(frame, answer);
    if (faults_.garbage)
        out.insert(out.end(), kGarbage.begin(), kGarbage.end());
    else if (!faults_.noAck)
        out.insert(out.end(), answer.begin(), answer.end());
    return true;
}

void DeviceModel::corruptDownload(Bytes& frame)
{
    const bool bulk = frame[kHeaderSize] == kBulkCount;
    if (bulk && !inDownload_) ++downloads_;
    inDownload_ = bulk;
    if (bulk && downloads_ <= faults_.corruptDownloads) frame[kCorruptedAt] ^= 0x7F;
}

void DeviceModel::answerFrame(const Bytes& frame, Bytes& out)
{
    const std::uint8_t count = frame[kHeaderSize];
    if (count == kBulkCount) {
        // The copy keeps what was pushed, for a look at the bytes themselves; the blocks get
        // what they carry, so that the next load reads back the imported preset.
        lastBulk_ = frame;
        applyBulkFrame(working_, frame);
        out.insert(out.end(), {kAck0, kAck1, kBulkAckItem});
        return;
    }
    const std::uint8_t group = frame[7];
    const std::uint8_t item = frame[8];
    if (count == 5 && frame[9] == kBlockReply && frame[11] == 0x08) {
        answerBlockRequest(group, item, frame[10], out);
        return;
    }
    if (group == kSlotGroup && item >= 1 && item <= 8) modes_[item - 1].copyRecallBlocksFrom(working_);
    // What the editor sends must be what its next load reads back. A frame that sets nothing
    // known is acknowledged all the same: the host would otherwise repeat it and give up.
    applyParameterFrame(working_, frame);
    // Every other frame, the slot frame with a slot out of range included, is acknowledged by
    // echoing its group and item.
    out.insert(out.end(), {kAck0, kAck1, group, item});
}

void DeviceModel::answerBlockRequest(std::uint8_t group, std::uint8_t mode, std::uint8_t block, Bytes& out)
{
    // Requests the device cannot serve go unanswered: the host repeats them and gives up.
    if (payloadSize(block) == 0) return;
    const DeviceState* source = nullptr;
    if (group == 0) {
        source = &working_;
    } else if (group == kRecallGroup && mode >= 1 && mode <= kModeCount) {
        source = &modes_[mode - 1];
        // Recalling a mode makes it the working settings: the host reads the recall block by
        // block, and what it then shows must be what the device plays.
        if (block <= kLastRecallBlock) working_.payload(block) = source->payload(block);
    } else {
        return;
    }
    const Bytes& payload = source->payload(block);
    out.push_back(kBlockReply);
    out.push_back(block);
    out.insert(out.end(), payload.begin(), payload.end());
}

} // namespace zeltra
