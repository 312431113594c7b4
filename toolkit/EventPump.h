#pragma once

#include <cstdint>
#include <functional>

namespace zeltra {

// How a program without a window lets the link run: the Qt event loop in the command-line
// tool, virtual time in tests.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs events until done() holds or limitMs have passed; the result of done(). done() is
    // asked between events only, never from inside a handler.
    virtual bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) = 0;
    // While events run, calls react on this thread whenever descriptor becomes ready: the read
    // end of a pipe with bytes to read (POSIX) or a signalled event handle (Windows); react must
    // take what made it ready. An empty react ends the watch.
    virtual void watch(std::intptr_t descriptor, std::function<void()> react) = 0;
};

} // namespace zeltra
