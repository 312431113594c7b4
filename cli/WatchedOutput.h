#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace zeltra::cli {

// The tool's standard output as the commands write it: every byte goes on to the stream the
// tool was given, and the first write that fails is kept with the system's reason, so that
// output which never arrived (a full disk, a closed pipe) ends the command as a failure.
class WatchedOutput : public std::ostream {
public:
    explicit WatchedOutput(std::ostream& target);
    WatchedOutput(const WatchedOutput&) = delete;
    WatchedOutput& operator=(const WatchedOutput&) = delete;

    // Hands on what the target still buffers; true when every byte written so far arrived.
    bool arrived();
    // Why the first failed write failed; empty while none has.
    const std::string& failure() const { return buffer_.failure; }

private:
    // Unbuffered: each write goes straight to the target, so the failure is seen where it happens.
    struct Forward : std::streambuf {
        std::streambuf* target;
        std::string failure;

        explicit Forward(std::streambuf* to) : target(to) {}
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
        void failed(int error);
    };
    Forward buffer_;
};

} // namespace zeltra::cli
