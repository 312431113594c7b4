#pragma once

#include "cli/CliPlatform.h"
#include "cli/RoomList.h"
#include "cli/Signals.h"

#include <functional>
#include <string>
#include <vector>

namespace zeltra::cli {

// What one room's command is given: the room, a platform and console of its own, the stop that
// every room looks at, and what is left of the command's --deadline (0: none).
struct RoomRun {
    const Room& room;
    CliPlatform& platform;
    Console& console;
    const SharedStop& stop;
    double deadlineSeconds;
};

// How one room's command ended.
struct RoomOutcome {
    std::string name;
    std::string port;
    int status = Success;
    double seconds = 0;
    std::string message; // the room's failure line, else what it said last; "" for nothing
};

struct RoomsOptions {
    int jobs = 0;                // rooms at the same time; 0 for all
    bool json = false;           // one JSON object per room on stdout, and no summary
    double deadlineSeconds = 0;  // for the whole command; 0 for none
};

// Runs the single-room command once per room, rooms at the same time, each on a thread of its
// own with its own platform (scheduler, port, event loop): one room's failure or blocking wait
// never holds up another. Prints each room's line as it ends, then the summary; a stop signal
// reaches every running room and starts no other. The highest status of any room.
int runRooms(const std::vector<Room>& rooms, const RoomsOptions& options, CliPlatform& platform, Console& console,
             const std::function<int(const RoomRun&)>& command);

// A room's line for a person ("101 COM5 ok after 4.6 s") and for a script (one JSON object).
std::string roomLine(const RoomOutcome& outcome);
std::string roomJson(const RoomOutcome& outcome);

} // namespace zeltra::cli
