#pragma once

#include "link/CodeOwners.h"
#include "toolkit/SerialPort.h"

#include <functional>
#include <string>

namespace zeltra {

class Form1;
class Timer;

// Polls, or copies of a frame, sent for one transaction before it fails.
inline constexpr int TransmissionLimit = 100;

// What the subsystems above the link do when certain replies arrive.
struct LinkHooks {
    // A data block reply under code 11: writes the block's fields into the controls.
    // Gets a copy of the received text, since what it runs may process pending events.
    std::function<void(int block, const std::string& rxHex)> decodeBlock;
    // The slot frame was acknowledged.
    std::function<void()> slotStored;
    // The bulk frame was acknowledged: runs the whole reaction, in its own order.
    std::function<void()> downloadDone;
    // The bulk download failed, or Timer4 found another code pending.
    std::function<void()> downloadEnded;
    // The bulk frame, built from the controls as they are now.
    std::function<Bytes()> bulkFrame;
    // The ready reply to the poll byte was taken.
    std::function<void()> ready;
    // A command's acknowledgement was taken, after the reply's own action: lets a caller that
    // waits on a transaction (the command-line tool) tell it from a reply that stopped the link.
    std::function<void(int code)> acknowledged;
};

// The timed transactions with the device: poll until ready, send one frame until it is
// acknowledged, match the replies, connect and disconnect. Everything acts on Form1's
// fields; the engine keeps no state of its own.
class TransactionEngine {
public:
    TransactionEngine(Form1& form, LinkHooks hooks = {});
    TransactionEngine(const TransactionEngine&) = delete;
    TransactionEngine& operator=(const TransactionEngine&) = delete;

    LinkHooks& hooks() { return hooks_; }

    // Timer ticks and the receive notification (bound to the form's timers and port).
    void pollTick();
    void senderTick(Sender which);
    void bulkTick();
    void receive();

    // The two menu items of the link.
    void connectClick();
    void disconnectClick();

    // Steps the load sequence uses.
    void requestBlock(int block);
    void goOnline();
    void endRecall();
    void stopTimers();

private:
    // The line reported a fault: the device is gone. Ends the link as a disconnect would.
    void lineLost(const PortError& error);

    bool matchReply();
    void goOffline();
    void endFailedLoad();
    void takeBlock(int block);
    void acknowledged(Sender owner);
    Timer& timerOf(Sender which);

    Form1& f_;
    LinkHooks hooks_;
    bool endingLink_ = false;
};

} // namespace zeltra
