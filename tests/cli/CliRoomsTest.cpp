// The rooms of a list, each on its own thread with its own virtual clock, port and device.
#include "CliFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace zeltra::testing {
namespace {

// A room's platform: a device on a virtual line. The port's name says how the device behaves:
// "silent" answers nothing, "unplugged" loses its line during the load.
class VirtualRoom : public cli::RoomPlatform {
public:
    // Only the names "silent" and "unplugged" change the device; any other port name gives a
    // device that answers normally.
    explicit VirtualRoom(const std::string& portName)
    {
        if (portName == "silent") {
            DeviceFaults faults;
            faults.silent = true;
            device.model().setFaults(faults);
        }
        if (portName == "unplugged") {
            device.model().onReceived = [this](DeviceModel::Received kind, const Bytes&) {
                // ++frames runs only for frames, so the error is raised once, on exactly the
                // twelfth frame the device takes in.
                if (kind != DeviceModel::Received::Frame || ++frames != 12) return;
                // The hang-up is posted to the room's own clock. It therefore reaches port.onError
                // as a later event, not from inside the device's receive callback.
                clock.post([this] {
                    if (port.onError)
                        port.onError(PortError(PortErrorKind::HungUp, "virtual: the adapter is gone"));
                });
            };
        }
    }
    cli::CliPlatform& platform() override { return own; }

    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    InProcessDevice device{clock, port};
    ManualPump pump{clock};
    // This is built from clock, port and pump, so it must stay declared after them.
    cli::CliPlatform own{clock, port, pump};
    int frames = 0;
};

struct CliRooms : CliFixture {
    // This guards threads, platformsMade and together, which the room factory touches from each
    // room's thread.
    std::mutex mutex;
    std::condition_variable made;
    std::set<std::thread::id> threads;
    int platformsMade = 0;
    // Rooms that must be under way at once: each room's platform waits for the others (for a
    // while: rooms run one after another would fail the test, not hang it).
    int together = 0;

    int runRooms(QStringList arguments)
    {
        out.str({});
        err.str({});
        arguments.prepend(QStringLiteral("zeltra"));
        // The factory is called once per room with the room's port name, on the thread that runs
        // that room. With together at 0 the wait's predicate holds at once. With together 4, the
        // first three rooms wait until the fourth platform is made, which needs four threads under
        // way at once.
        cli::CliPlatform platform{clock, port, pump, {}, [this](const std::string& name) {
                                      std::unique_lock lock(mutex);
                                      threads.insert(std::this_thread::get_id());
                                      ++platformsMade;
                                      made.notify_all();
                                      made.wait_for(lock, std::chrono::seconds(10),
                                                    [this] { return platformsMade >= together; });
                                      return std::make_unique<VirtualRoom>(name);
                                  }};
        cli::Console console{out, err, false, &stdIn};
        return cli::run(arguments, platform, console);
    }

    void writeRooms(const std::string& text) { writeFile(dir / "rooms.txt", text); }

    // Keys each line by its text up to the first space; a later line with the same key replaces an
    // earlier one. The summary "2 ok, 2 failed" is keyed "2".
    std::map<std::string, std::string> linesByRoom() const
    {
        std::map<std::string, std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find(' '))] = line;
        return lines;
    }
};

TEST_F(CliRooms, PullWritesAFilePerRoomAndOneRoomsFailureStopsNoOther)
{
    // The '#' line is a comment in the list, not a room. The room names include a non-Latin one.
    writeRooms("101 virtual-a\n102 virtual-b\n# two that fail\n103 silent\n大包厢1 unplugged\n");
    together = 4;
    const int status = runRooms({"pull", "--rooms", q(path("rooms.txt")), "--out-dir", q(path("backup")),
                                 "--timeout", "5"});

    EXPECT_EQ(status, cli::LinkFailure) << out.str() << err.str();
    // The good rooms' files must equal byte for byte what the editor's save writes after a connect
    // to a device at its start values.
    const std::string expected = editorFileFor(DeviceState::startValues());
    EXPECT_EQ(readFile(dir / "backup" / "101.ktv3"), expected);
    EXPECT_EQ(readFile(dir / "backup" / "102.ktv3"), expected);
    EXPECT_FALSE(fs::exists(dir / "backup" / "103.ktv3"));
    EXPECT_FALSE(fs::exists(dir / "backup" / "大包厢1.ktv3"));

    const auto lines = linesByRoom();
    // Five keys: the four rooms plus the summary line.
    ASSERT_EQ(lines.size(), 5u) << out.str();
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(lines.at("101").rfind("101 virtual-a ok after ", 0), 0u) << lines.at("101");
    EXPECT_EQ(lines.at("103").rfind("103 silent failed with status 3 after ", 0), 0u) << lines.at("103");
    EXPECT_NE(lines.at("103").find("the device did not answer"), std::string::npos) << lines.at("103");
    EXPECT_NE(lines.at("大包厢1").find("failed with status 3"), std::string::npos) << lines.at("大包厢1");
    EXPECT_NE(lines.at("大包厢1").find("the adapter is gone"), std::string::npos) << lines.at("大包厢1");
    // The summary counts each room once, whatever its failure.
    EXPECT_NE(out.str().find("\n2 ok, 2 failed\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
    // Every room on a thread of its own, none on the caller's.
    EXPECT_EQ(threads.size(), 4u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(CliRooms, JobsBoundsTheThreadsAndJsonGivesOneObjectPerRoomAndNoSummary)
{
    writeRooms("101 virtual-a\n102 silent\n103 virtual-c\n");
    // With --jobs 1 all three rooms share one thread. together stays 0, so no factory call waits.
    const int status = runRooms({"probe", "--rooms", q(path("rooms.txt")), "--jobs", "1", "--json", "--timeout", "2"});

    EXPECT_EQ(status, cli::LinkFailure);
    EXPECT_EQ(threads.size(), 1u);
    // The silent room still gets a platform; it fails only once it is reached.
    EXPECT_EQ(platformsMade, 3);
    std::istringstream in(out.str());
    std::map<std::string, QJsonObject> objects;
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        // Every line must parse as JSON, so a summary line in the output would fail here.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        objects[document.object().value("name").toString().toStdString()] = document.object();
    }
    ASSERT_EQ(objects.size(), 3u) << out.str();
    EXPECT_EQ(objects["101"].value("status").toInt(-1), 0);
    EXPECT_EQ(objects["101"].value("port").toString(), "virtual-a");
    EXPECT_EQ(objects["102"].value("status").toInt(-1), 3);
    EXPECT_NE(objects["102"].value("message").toString().indexOf("the device sent nothing"), -1)
        << objects["102"].value("message").toString().toStdString();
    EXPECT_GT(objects["102"].value("seconds").toDouble(), 0.0);
}

TEST_F(CliRooms, ABadListOrOptionIsRefusedBeforeAnyRoomIsReached)
{
    // A repeated room name is refused, quoting the file and line of the repeat and of the first
    // use.
    writeRooms("101 virtual-a\n101 virtual-b\n");
    EXPECT_EQ(runRooms({"pull", "--rooms", q(path("rooms.txt")), "--out-dir", q(path("b"))}), cli::UsageError);
    EXPECT_NE(err.str().find("rooms.txt:2: room \"101\" is named on line 1 already"), std::string::npos) << err.str();

    writeRooms("101 virtual-a\n102 virtual-b\n");
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{"pull", "--rooms", q(path("rooms.txt"))}, "missing --out-dir DIR"},
        {{"pull", "--rooms", q(path("rooms.txt")), "--out", q(path("x.ktv3"))}, "--out-dir DIR names the folder"},
        {{"probe", "--rooms", q(path("rooms.txt")), "--port", "COM1"}, "--port DEV or the rooms with --rooms"},
        {{"probe"}, "--port DEV or the rooms with --rooms"},
        {{"probe", "--port", "COM1", "--json"}, "--json goes with --rooms"},
        {{"probe", "--rooms", q(path("rooms.txt")), "--only", "103"}, "no room is named \"103\""},
        {{"probe", "--rooms", q(path("rooms.txt")), "--jobs", "0"}, "--jobs needs a whole number"},
        {{"probe", "--rooms", q(path("rooms.txt")), "--trace", "-"}, "--trace names a folder"},
        {{"probe", "--rooms", q(path("none.txt"))}, "cannot read the room list"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runRooms(c.arguments), cli::UsageError) << c.arguments.join(' ').toStdString();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    }
    // A folder for the files whose parent is missing is a typing error, not a folder to make.
    EXPECT_EQ(runRooms({"pull", "--rooms", q(path("rooms.txt")), "--out-dir", q(path("no/such"))}), cli::FileRefused);
    EXPECT_NE(err.str().find("cannot make the folder"), std::string::npos) << err.str();
    // This counts across every run in this test: none of the refusals above made a platform.
    EXPECT_EQ(platformsMade, 0);
}

TEST_F(CliRooms, OnlyTheNamedRoomsRunAndEachWritesItsTrace)
{
    writeRooms("101 virtual-a\n102 silent\nVIP-3 virtual-c\n");
    // --only matches "vip-3" to the list's "VIP-3", so names match regardless of Latin case. Each
    // trace file is named by the room as the list spells it.
    const int status =
        runRooms({"probe", "--rooms", q(path("rooms.txt")), "--only", "vip-3,101", "--trace", q(path("traces"))});
    EXPECT_EQ(status, cli::Success) << out.str() << err.str();
    EXPECT_EQ(platformsMade, 2);
    EXPECT_NE(out.str().find("\n2 ok, 0 failed\n"), std::string::npos) << out.str();
    EXPECT_NE(readFile(dir / "traces" / "101.trace").find(" tx D7"), std::string::npos);
    EXPECT_NE(readFile(dir / "traces" / "VIP-3.trace").find(" tx D7"), std::string::npos);
    // Room 102 was not named in --only, so it never ran and left no trace.
    EXPECT_FALSE(fs::exists(dir / "traces" / "102.trace"));
}

} // namespace
} // namespace zeltra::testing
