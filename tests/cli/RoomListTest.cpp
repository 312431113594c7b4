/*
 * Tests the room-list parser and the room picker. parseRoomList takes a list's text and a file
 * name and returns either the rooms or a refusal string, and pickRooms chooses from parsed rooms
 * by a comma-separated list of names. The helpers parsed and refusal unwrap that variant so that
 * each test reads plain values. A refusal is expected to start with "rooms.txt:N: " for the line
 * at fault, or with "rooms.txt: " for the list as a whole.
 */
#include "cli/RoomList.h"

#include <gtest/gtest.h>

namespace zeltra::cli {
namespace {

// A refusal here records a non-fatal failure and returns no rooms, so the caller's size assertion
// then stops the test.
std::vector<Room> parsed(const std::string& text)
{
    auto result = parseRoomList(text, "rooms.txt");
    if (const auto* refusal = std::get_if<std::string>(&result)) ADD_FAILURE() << *refusal;
    return std::holds_alternative<std::vector<Room>>(result) ? std::get<std::vector<Room>>(result)
                                                             : std::vector<Room>{};
}

std::string refusal(const std::string& text)
{
    auto result = parseRoomList(text, "rooms.txt");
    // "(taken)" lacks the "rooms.txt:" prefix, so a list that parses fails the prefix check below.
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "(taken)";
}

TEST(RoomList, ReadsNamesAndPortsPastABomCommentsBlankLinesAndCrLf)
{
    // Line numbers count every physical line from 1, comment and blank lines included. The BOM
    // line is 1, "101" is 2, and "spare_1.a", which has no final newline, is 7.
    const std::vector<Room> rooms = parsed("\xEF\xBB\xBF# the second floor\r\n"
                                           "101\ttcp://10.0.0.5:4001\r\n"
                                           "\r\n"
                                           "   \t\n"
                                           "VIP-3   rfc2217://[fe80::1]:2217   # by the lift\n"
                                           "大包厢1 COM5\n"
                                           "spare_1.a /dev/ttyUSB0");
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_EQ(rooms[0].name, "101");
    EXPECT_EQ(rooms[0].port, "tcp://10.0.0.5:4001");
    EXPECT_EQ(rooms[0].line, 2);
    EXPECT_EQ(rooms[1].name, "VIP-3");
    EXPECT_EQ(rooms[1].port, "rfc2217://[fe80::1]:2217");
    EXPECT_EQ(rooms[2].name, "大包厢1");
    EXPECT_EQ(rooms[2].port, "COM5");
    EXPECT_EQ(rooms[3].line, 7);
}

TEST(RoomList, RefusesABadLineWithItsNumber)
{
    // An empty fragment, as in the udp, portless and out-of-range port cases, matches anywhere, so
    // those cases rest on the prefix and length checks alone. The duplicate case shows that names
    // are compared without regard to case and that the earlier line is named.
    const struct {
        const char* text;
        const char* said; // part of the refusal, after "rooms.txt:N: "
        int line;
    } cases[] = {
        {"101 COM1\n102\n", "has no port", 2},
        {"101 COM1 COM2\n", "a line holds a name and a port", 1},
        {"1/01 COM1\n", "use letters, digits", 1},
        {"a\\b COM1\n", "use letters, digits", 1},
        {"房间★ COM1\n", "use letters, digits", 1},
        {".. COM1\n", "names a folder", 1},
        {". COM1\n", "names a folder", 1},
        {"con COM1\n", "Windows keeps it", 1},
        {"NUL.backup COM1\n", "Windows keeps it", 1},
        {"Com7 COM1\n", "Windows keeps it", 1},
        {"lpt1 COM1\n", "Windows keeps it", 1},
        {"VIP-3 COM1\n# x\nvip-3 COM2\n", "named on line 1 already", 3},
        {"101 COM17\n", "COM1 to COM16", 1},
        {"101 udp://10.0.0.5:4001\n", "", 1},
        {"101 tcp://10.0.0.5\n", "", 1},
        {"101 tcp://10.0.0.5:99999\n", "", 1},
        {"101 COM1\n102 COM\xFF\n", "not UTF-8", 2},
    };
    for (const auto& c : cases) {
        const std::string said = refusal(c.text);
        const std::string where = "rooms.txt:" + std::to_string(c.line) + ": ";
        // rfind from position 0 tests that the refusal starts with the file name and the line.
        EXPECT_EQ(said.rfind(where, 0), 0u) << c.text << " -> " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.text << " -> " << said;
        EXPECT_GT(said.size(), where.size()) << c.text;
    }
    // A list of only comments and blank lines gives no rooms, and that refusal carries no line
    // number.
    EXPECT_EQ(refusal("# nothing\n\n"), "rooms.txt: the list names no room");
}

TEST(RoomList, OnlyPicksRoomsInTheListsOrderAndRefusesAnUnknownName)
{
    const std::vector<Room> rooms = parsed("101 COM1\n102 COM2\nVIP-3 COM3\n");
    // Names match without regard to case, and a space after a comma is allowed. The result follows
    // the list's order, not the order of the request.
    const auto picked = pickRooms(rooms, "vip-3, 101");
    ASSERT_TRUE(std::holds_alternative<std::vector<Room>>(picked));
    const auto& chosen = std::get<std::vector<Room>>(picked);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].name, "101");
    EXPECT_EQ(chosen[1].name, "VIP-3");

    const auto unknown = pickRooms(rooms, "101,103");
    ASSERT_TRUE(std::holds_alternative<std::string>(unknown));
    // The unknown name appears in double quotes in the refusal.
    EXPECT_NE(std::get<std::string>(unknown).find("\"103\""), std::string::npos);
}

} // namespace
} // namespace zeltra::cli
