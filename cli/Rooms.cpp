/*
 * Runs one command per room on a pool of QThreads and reports each room on the calling thread as
 * it ends. Worker threads take room indices from a shared atomic counter. Each runs the command
 * with a platform and a string-buffer console of the room's own, then pushes the outcome onto a
 * mutex-guarded queue and wakes the condition variable. runRooms polls that queue every
 * LookInterval and forwards any caught stop signal to the stop every room watches. It prints room
 * lines and a terminal progress line, then joins the threads and returns the highest status.
 */
#include "cli/Rooms.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>

namespace zeltra::cli {

namespace {

// How often the waiting main thread looks for a stop signal; also how late a line may print.
constexpr auto LookInterval = std::chrono::milliseconds(50);

// Trailing newlines are skipped: "a\nb\n\n" gives "b", and an empty text gives "".
std::string lastLine(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    const std::size_t begin = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// A room's failure line without the "zeltra pull: " every line of the tool begins with.
std::string withoutProgramName(const std::string& line)
{
    // Only lines starting "zeltra " lose their prefix, up to the first ": ": "zeltra pull: COM5:
    // no answer" gives "COM5: no answer".
    if (line.rfind("zeltra ", 0) != 0) return line;
    const std::size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(colon + 2);
}

// One decimal place: 4.56 prints as "4.6".
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// The rooms' threads and what they hand to the main thread.
class RoomRunner {
public:
    // Holds references only, so rooms, options, platform and command must outlive the runner;
    // started_ is the deadline's origin, so time a room spends waiting for a thread counts against
    // it.
    RoomRunner(const std::vector<Room>& rooms, const RoomsOptions& options, CliPlatform& platform,
               const std::function<int(const RoomRun&)>& command)
        : rooms_(rooms), options_(options), platform_(platform), command_(command),
          started_(std::chrono::steady_clock::now())
    {
    }

    void start()
    {
        // With jobs 4 and 10 rooms, four threads share the rooms; with jobs 20 and 3 rooms, three;
        // 0 or less gives a thread per room.
        const std::size_t jobs =
            options_.jobs > 0 ? std::min<std::size_t>(static_cast<std::size_t>(options_.jobs), rooms_.size())
                              : rooms_.size();
        for (std::size_t i = 0; i < jobs; ++i) {
            // A QThread has the event dispatcher that the room's timers and port notifiers need.
            threads_.emplace_back(QThread::create([this] { work(); }));
            threads_.back()->start();
        }
    }

    // Waits for the next room to end, or LookInterval; the outcomes that ended meanwhile.
    std::deque<RoomOutcome> ended()
    {
        std::unique_lock lock(mutex_);
        // Returns as soon as the queue holds something, or empty after the interval; the exchange
        // empties the queue, so each outcome is handed over once.
        changed_.wait_for(lock, LookInterval, [this] { return !ended_.empty(); });
        return std::exchange(ended_, {});
    }

    void stop(StopSignal signal) { stop_.request(signal); }

    void join()
    {
        for (const auto& thread : threads_) thread->wait();
    }

private:
    void work()
    {
        for (;;) {
            // fetch_add gives each index to exactly one thread; a thread ends once the counter
            // passes the last room.
            const std::size_t index = next_.fetch_add(1);
            if (index >= rooms_.size()) return;
            // The room runs outside the lock, so rooms overlap; the lock covers only the queue.
            RoomOutcome outcome = runRoom(rooms_[index]);
            std::lock_guard lock(mutex_);
            ended_.push_back(std::move(outcome));
            changed_.notify_all();
        }
    }

    RoomOutcome runRoom(const Room& room)
    {
        RoomOutcome outcome{room.name, room.port, Success, 0, {}};
        // A room whose turn comes after a stop still yields an outcome, so runRooms counts it and
        // its wait can end.
        if (const std::optional<StopSignal> signal = stop_.requested()) {
            outcome.status = exitStatusAfter(*signal);
            outcome.message = std::string("stopped by ") + signalName(*signal) + " before the room's turn";
            return outcome;
        }
        double deadline = 0;
        if (options_.deadlineSeconds > 0) {
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started_;
            // What is left of the whole command's deadline: 60 s with 45.2 s spent hands the room
            // 14.8 s; nothing left fails the room before its port is opened.
            deadline = options_.deadlineSeconds - spent.count();
            if (deadline <= 0) {
                outcome.status = LinkFailure;
                outcome.message = "the command's " + secondsText(options_.deadlineSeconds) +
                                  " s (--deadline) ran out before the room's turn";
                return outcome;
            }
        }
        const std::unique_ptr<RoomPlatform> own = platform_.newRoomPlatform(room.port);
        CliPlatform& platform = own->platform();
        std::ostringstream out, err;
        // The room writes to buffers of its own, never to the main console.
        Console console{out, err, false, nullptr};
        const std::int64_t began = platform.scheduler.nowMs();
        outcome.status = command_(RoomRun{room, platform, console, stop_, deadline});
        // Timed on the room's own scheduler clock.
        outcome.seconds = static_cast<double>(platform.scheduler.nowMs() - began) / 1000.0;
        const std::string failure = lastLine(err.str());
        // The last error line if the room wrote one, else its last output line.
        outcome.message = withoutProgramName(failure.empty() ? lastLine(out.str()) : failure);
        return outcome;
    }

    const std::vector<Room>& rooms_;
    const RoomsOptions& options_;
    CliPlatform& platform_;
    const std::function<int(const RoomRun&)>& command_;
    const std::chrono::steady_clock::time_point started_;
    SharedStop stop_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::unique_ptr<QThread>> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Outcomes not yet taken by the main thread; guarded by mutex_.
    std::deque<RoomOutcome> ended_;
};

} // namespace

std::string roomLine(const RoomOutcome& o)
{
    // "101 COM5 ok after 4.6 s", or with a status and message "101 COM5 failed with status 3 after
    // 2.0 s: no answer".
    const std::string how = o.status == Success ? "ok" : "failed with status " + std::to_string(o.status);
    return o.name + " " + o.port + " " + how + " after " + secondsText(o.seconds) + " s" +
           (o.message.empty() ? "" : ": " + o.message);
}

std::string roomJson(const RoomOutcome& o)
{
    const QJsonObject object{
        {"name", QString::fromStdString(o.name)},
        {"port", QString::fromStdString(o.port)},
        {"status", o.status},
        {"seconds", std::round(o.seconds * 1000) / 1000},
        {"message", QString::fromStdString(o.message)},
    };
    // Compact output keeps each room's object on one line; seconds are rounded to milliseconds
    // above, so 4.5678 gives 4.568.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

int runRooms(const std::vector<Room>& rooms, const RoomsOptions& options, CliPlatform& platform, Console& console,
             const std::function<int(const RoomRun&)>& command)
{
    // Caught here, on the thread that waits; the rooms see the stop through the shared flag.
    StopSignals caught;
    RoomRunner runner(rooms, options, platform, command);
    runner.start();

    const std::size_t total = rooms.size();
    std::size_t done = 0, failed = 0;
    int status = Success;
    bool progressShown = false;
    // Thirty spaces between carriage returns blank the progress line so the next room lines start
    // clean.
    const auto clearProgress = [&] {
        if (!progressShown) return;
        console.err << "\r                              \r";
        console.err.flush();
        progressShown = false;
    };
    // Every room yields exactly one outcome, stopped or out of time included, so done reaches
    // total.
    while (done < total) {
        // A signal is seen at most about LookInterval late, and every room reads it through the
        // shared stop.
        if (const std::optional<StopSignal> signal = caught.take()) runner.stop(*signal);
        std::deque<RoomOutcome> ended = runner.ended();
        if (ended.empty()) continue;
        clearProgress();
        for (const RoomOutcome& outcome : ended) {
            ++done;
            if (outcome.status != Success) ++failed;
            // The worst status wins: rooms ending with statuses 1, 3 and 2 give 3.
            status = std::max(status, outcome.status);
            console.out << (options.json ? roomJson(outcome) : roomLine(outcome)) << '\n';
        }
        console.out.flush();
        // The progress line goes to stderr only on a terminal and only while rooms remain.
        if (console.errIsTerminal && done < total) {
            console.err << '\r' << done << " of " << total << " rooms done";
            console.err.flush();
            progressShown = true;
        }
    }
    runner.join();
    // JSON mode prints no summary, so stdout holds room objects only.
    if (!options.json) console.out << (total - failed) << " ok, " << failed << " failed\n";
    return status;
}

} // namespace zeltra::cli
