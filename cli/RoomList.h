#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zeltra::cli {

// One processor of a venue: the name its files are written under, and the port that reaches it.
struct Room {
    std::string name;
    std::string port;
    int line = 0; // in the room list
};

// A room list: UTF-8 (a BOM is skipped), LF or CR LF, one "NAME PORT" a line, blank lines and
// "#" comments skipped. Every room is checked before any port is opened: names become file
// names on Linux and Windows alike, and a typing error must cost no room a half-done command.
// The rooms, or why the list is refused ("rooms.txt:4: ...").
std::variant<std::vector<Room>, std::string> parseRoomList(std::string_view text, const std::string& fileName);
std::variant<std::vector<Room>, std::string> readRoomList(const std::string& path);

// Why a room name cannot be a file name of ours; empty when it can.
std::string roomNameRefusal(const std::string& name);

// The rooms named in `only` ("101,VIP-3"), in the list's order; names compare as duplicates do.
// Why not, when one of them is not in the list.
std::variant<std::vector<Room>, std::string> pickRooms(const std::vector<Room>& rooms, const std::string& only);

} // namespace zeltra::cli
