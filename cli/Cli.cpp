/*
 * Runs the windowless zeltra tool: run hands the arguments to runCommand, which finds the command
 * in the table from commands(), builds a QCommandLineParser from optionsOf and checks arguments
 * and options into an Invocation. Commands without a device run at once; device commands either
 * run once on --port or once per room through runInRooms, each building a DeviceSession whose
 * openPort, connect, perform and disconnect calls drive the editor's own form. Every handler
 * returns an exit status, and disconnectAfter keeps that status unless the closing disconnect
 * fails. run watches standard output, so output lost after a success turns the status into
 * FileRefused.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Completion.h"
#include "cli/DeviceSession.h"
#include "cli/PresetReport.h"
#include "cli/RoomList.h"
#include "cli/Rooms.h"
#include "cli/Settings.h"
#include "cli/WatchedOutput.h"
#include "params/Numbers.h"
#include "params/SlotsAndModes.h"
#include "presets/BulkDifferences.h"
#include "presets/PresetWriter.h"
#include "toolkit/ComPortMap.h"

#include <QCommandLineParser>

#ifndef ZELTRA_VERSION
#error "ZELTRA_VERSION, the version the package carries, comes from the build (CMakeLists.txt)"
#endif

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace zeltra::cli {

namespace {

// The mode buttons: user modes 1..8, then the preset effects 9..16.
constexpr int ModeCount = static_cast<int>(std::tuple_size_v<decltype(Form1::mOption)>);

// The options every device command shares, added by optionsOf wherever the command's device flag
// is set; the fourth field false means not required, because runCommand instead demands exactly
// one of --port and --rooms.
const OptionForm PortOption{"port", "DEV",
                            "The device path (/dev/ttyUSB0, a pty), COM1..COM16, mapped as the editor maps it "
                            "(ZELTRA_COM<n>=<path> wins), or a serial device server: tcp://HOST:PORT (raw) or "
                            "rfc2217://HOST:PORT.",
                            false, Completes::Ports};
const OptionForm RoomsOption{"rooms", "FILE",
                             "In place of --port: do the work in every room of FILE, a line \"NAME PORT\" each, "
                             "rooms at the same time.",
                             false, Completes::Files};
// These three, with --out-dir, are refused by runCommand when --rooms is not given.
const OptionForm OnlyOption{"only", "NAMES", "With --rooms: only these rooms, their names separated by commas."};
const OptionForm JobsOption{"jobs", "N", "With --rooms: at most N rooms at the same time (default: all)."};
const OptionForm JsonOption{"json", nullptr,
                            "With --rooms: one JSON object per room on standard output (name, port, status, "
                            "seconds, message), and no summary line."};
// Added by optionsOf only for device commands that have an option named out (pull, recall), so
// only they accept it.
const OptionForm OutDirOption{"out-dir", "DIR",
                              "With --rooms: write DIR/NAME.ktv3 for each room; DIR is made when it is missing.",
                              false, Completes::Files};
// Parsed by seconds(): above 0 and at most 24 hours.
const OptionForm TimeoutOption{"timeout", "SECONDS",
                               "Give up after this long without progress: no ready reply, acknowledgement or block "
                               "(default 20)."};
const OptionForm DeadlineOption{"deadline", "SECONDS",
                                "Give up when the whole command has taken this long (default: no limit)."};
// A value of - is refused by runInRooms, where a folder is needed.
const OptionForm TraceOption{"trace", "FILE",
                             "Write every byte sent and received, with its time, to FILE as it happens; - for "
                             "standard error. With --rooms a folder, made when missing: DIR/NAME.trace.",
                             false, Completes::Files};

} // namespace

// Everything one run of a command needs: the parsed command line plus the platform and console it
// works through. runInRooms builds one per room, copying the command, arguments, device options
// and switches but giving each its own console, platform, out path and trace path.
struct Invocation {
    const CommandForm& command;
    CliPlatform& platform;
    Console& console;
    WatchedOutput& output; // console.out, which tells whether the bytes arrived
    std::vector<std::string> arguments;
    std::optional<std::string> out; // --out
    // Port, limits, trace path and command line, filled by runCommand before a device command
    // runs.
    DeviceOptions device;
    std::set<std::string> switches; // the command's own options without a value that were given

    bool given(const std::string& option) const { return switches.count(option) != 0; }

    // For mistakes in the command line itself: the line points to the command's help and the
    // status is UsageError whatever the caller passes.
    int usage(const std::string& why) const
    {
        console.err << "zeltra " << command.name << ": " << why << " (see zeltra " << command.name << " --help)\n";
        return UsageError;
    }
    // For every other failure: the caller picks the status, and the message goes through oneLine
    // before it is written after the command's name.
    int fail(int status, const std::string& line) const
    {
        console.err << "zeltra " << command.name << ": " << oneLine(line) << '\n';
        return status;
    }
};

namespace {

// A message of the editor's own in a line of the tool's: the editor's words stay as they are,
// set apart by quotes from the English around them.
std::string inQuotes(std::string_view message) { return "\"" + std::string(message) + "\""; }

// The name a file argument gives standard input.
constexpr const char* StandardInput = "-";

// A FILE of - reads standard input only when the console has one; a room's console has none
// (runInRooms passes nullptr), so there - is taken as a file path.
CheckedPreset checkArgument(const Invocation& in, const std::string& argument)
{
    if (argument == StandardInput && in.console.in) return checkPreset(*in.console.in, "standard input");
    return checkPreset(argument);
}

// ---- Files ------------------------------------------------------------------------------------

int showCommand(Invocation& in)
{
    // An incomplete preset is refused with FileRefused before anything is printed.
    const CheckedPreset preset = checkArgument(in, in.arguments[0]);
    if (!preset.complete()) return in.fail(FileRefused, preset.refusal());
    printPreset(in.console.out, preset);
    return Success;
}

int diffCommand(Invocation& in)
{
    // Checked before either file is read, since one stream cannot supply both files.
    if (in.arguments[0] == StandardInput && in.arguments[1] == StandardInput)
        return in.usage("standard input (-) holds one file, so at most one FILE can be -");
    const CheckedPreset a = checkArgument(in, in.arguments[0]);
    if (!a.complete()) return in.fail(FileRefused, a.refusal());
    const CheckedPreset b = checkArgument(in, in.arguments[1]);
    if (!b.complete()) return in.fail(FileRefused, b.refusal());
    // printDifferences returns the count of differing lines; any count above zero gives
    // Differences (status 1), as diff's help promises.
    return printDifferences(in.console.out, a, b) > 0 ? Differences : Success;
}

int bulkCommand(Invocation& in)
{
    const CheckedPreset preset = checkArgument(in, in.arguments[0]);
    if (!preset.complete()) return in.fail(FileRefused, preset.refusal());
    printBulkFrame(in.console.out, preset.bulkFrame);
    return Success;
}

int portsCommand(Invocation& in)
{
    // Every COM number from 1 to ComPortMap::highestPort with its device as deviceFor maps it; an
    // empty name prints as (none). No port is opened.
    for (int n = 1; n <= ComPortMap::highestPort; ++n) {
        const std::string device = in.platform.port.deviceFor(n);
        in.console.out << "COM" << n << '\t' << (device.empty() ? "(none)" : device) << '\n';
    }
    return Success;
}

// ---- Device commands ------------------------------------------------------------------------

// Writes the preset the window's save would write, to --out: a file, or standard output for "-"
// (the same bytes). A failure ends the command with status 4 once the link has been left as it
// should be.
int writePreset(Invocation& in, DeviceSession& session)
{
    // Dereferenced without a check: pull requires --out (or gets a per-room path from --out-dir),
    // and recall calls this only when in.out is set.
    const std::string& path = *in.out;
    std::string error;
    if (path != StandardInput) {
        // savePresetFile fills error when it cannot write the file; control then falls to the
        // shared failure at the end.
        if (savePresetFile(session.form(), path, error)) return Success;
    } else if (const std::optional<std::string> content = presetFileContent(session.form())) {
        in.output.write(content->data(), static_cast<std::streamsize>(content->size()));
        // WatchedOutput tells whether the bytes really reached standard output; if not, its
        // failure text is the reason.
        if (in.output.arrived()) return Success;
        error = "standard output: " + in.output.failure();
    } else {
        error = "standard output: a text of the window has a character the GBK code page cannot hold";
    }
    // Reported through the session rather than in.fail; the caller passes this status to
    // disconnectAfter, so the link is still closed.
    return session.fail(FileRefused, error + ": cannot write the preset");
}

// Why --out cannot name the file the command will write, as far as a look at the disk tells
// without opening anything (a FIFO's reader must not see an open it did not ask for); nothing
// when it may. Asked before the port is opened, so that a typing error costs no load.
std::optional<std::string> outRefusal(const std::string& path)
{
    namespace fs = std::filesystem;
    // Example: --out presets/a.ktv3 looks at presets, and --out a.ktv3 looks at the current
    // folder.
    const fs::path out(path);
    const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::error_code error;
    const fs::file_status place = fs::status(folder, error);
    if (error) return path + ": " + error.message();
    // A parent that exists but is a file gives the not_a_directory message, e.g. "presets/a.ktv3:
    // " followed by it.
    if (!fs::is_directory(place)) return path + ": " + std::make_error_code(std::errc::not_a_directory).message();
    // A path that is itself a folder is refused; a path that does not exist yet passes, since the
    // file is made by the write.
    if (fs::is_directory(fs::status(out, error)))
        return path + ": " + std::make_error_code(std::errc::is_a_directory).message();
    return std::nullopt;
}

// Disconnects, and ends with the earlier outcome unless the disconnect itself fails.
int disconnectAfter(DeviceSession& session, int status)
{
    // Example: verify found differences (1) and the disconnect succeeds, giving 1; a disconnect
    // that fails returns its own status in place of the 1.
    const int disconnected = session.disconnect();
    return disconnected != Success ? disconnected : status;
}

// Status 4 and its line when --out names no place for the preset; Success otherwise.
int checkOut(const Invocation& in)
{
    // No --out, or --out - for standard output, needs no look at the disk.
    if (!in.out || *in.out == StandardInput) return Success;
    const std::optional<std::string> refusal = outRefusal(*in.out);
    return refusal ? in.fail(FileRefused, *refusal + ": cannot write the preset") : Success;
}

int pullCommand(Invocation& in)
{
    // Each step returns nonzero on failure and the if-with-initializer returns that status at
    // once; these early returns skip disconnectAfter.
    if (const int s = checkOut(in)) return s;
    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;
    return disconnectAfter(session, writePreset(in, session));
}

// The frame has no checksum: a download that lost a byte on its way can be acknowledged all the
// same, so a push reads the processor back and downloads again while it holds other values.
constexpr int DownloadsAtMost = 3;

// The differing values, one line each: position, control, the file's value, the processor's.
void printBulkDifferences(std::ostream& out, const std::vector<BulkDifference>& differences)
{
    // One tab-separated line per difference, in the order bulkDifferences returns them.
    for (const BulkDifference& d : differences)
        out << d.field->at << '\t' << d.field->control << '\t' << d.fileValue << '\t' << d.processorValue << '\n';
}

// The first of them in one line, for a failure's line: a download garbled early in the frame
// shifts every value after it, and a line of a hundred values says no more than its first few.
std::string listed(const std::vector<BulkDifference>& differences)
{
    // Example: 11 differences show the first 8, then " and 3 more (zeltra verify lists them all)".
    constexpr std::size_t Shown = 8;
    std::string text;
    for (std::size_t i = 0; i < differences.size() && i < Shown; ++i) {
        const BulkDifference& d = differences[i];
        text += (text.empty() ? "" : ", ") + d.field->control + " (file " + inQuotes(d.fileValue) + ", processor " +
                inQuotes(d.processorValue) + ")";
    }
    if (differences.size() > Shown)
        text += " and " + std::to_string(differences.size() - Shown) + " more (zeltra verify lists them all)";
    return text;
}

int pushCommand(Invocation& in)
{
    const std::string& file = in.arguments[0];
    // checkPreset on the path itself, not checkArgument: the editor reads FILE again through its
    // file question on each download, so push takes no standard input.
    const CheckedPreset preset = checkPreset(file);
    if (!preset.complete()) return in.fail(FileRefused, preset.refusal());

    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;
    Form1& form = session.form();
    // At most DownloadsAtMost passes: each either returns or, with differences left below the
    // limit, downloads again.
    for (int download = 1;; ++download) {
        // The answer the load button's file question gets, so Command9's click reads FILE.
        session.dialogs().fileAnswer = file;
        bool started = false;
        // perform runs the click, waits for the acknowledgement and sets started when the download
        // began.
        if (const int s = session.perform([&] { form.Command9.userClick(); }, "downloading " + file,
                                          DeviceSession::Awaited::Acknowledgement, &started))
            return s;
        if (!started) {
            // The file changed since it was checked, and the reader stopped this time.
            const CheckedPreset again = checkPreset(file);
            const std::string why =
                again.complete() ? file + ": the editor did not start the download" : again.refusal();
            return disconnectAfter(session, session.fail(FileRefused, why));
        }
        // --no-verify ends after the first acknowledged download, without reading back.
        if (in.given("no-verify")) return disconnectAfter(session, Success);

        // Read back as the window does: its disconnect, then its connect, which loads every block.
        session.setStage("download " + std::to_string(download) + " acknowledged; reading the processor back");
        // Disconnect then connect, as the window would, so the form holds what the processor sends
        // back.
        if (const int s = session.disconnect()) return s;
        if (const int s = session.connect()) return s;
        session.setStage({});
        // Compares the bulk frame built from the file with the one from the loaded form, byte by
        // byte, so values stored differently but sent back as the same bytes count as equal.
        const std::vector<BulkDifference> differences = bulkDifferences(preset.bulkFrame, preset.values, form);
        if (differences.empty()) return disconnectAfter(session, Success);
        // Example: differences after the first and second read-backs start another download; after
        // the third the push ends with VerifyFailed (5) and the first differences listed.
        if (download == DownloadsAtMost)
            return disconnectAfter(session, session.fail(VerifyFailed, "the processor holds other values after " +
                                                                           std::to_string(DownloadsAtMost) +
                                                                           " downloads: " + listed(differences)));
    }
}

int verifyCommand(Invocation& in)
{
    const CheckedPreset preset = checkArgument(in, in.arguments[0]);
    if (!preset.complete()) return in.fail(FileRefused, preset.refusal());

    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;
    // Any difference prints its line and makes the status Differences (1) once disconnected.
    const std::vector<BulkDifference> differences = bulkDifferences(preset.bulkFrame, preset.values, session.form());
    printBulkDifferences(in.console.out, differences);
    return disconnectAfter(session, differences.empty() ? Success : Differences);
}

int storeCommand(Invocation& in)
{
    const std::string& slot = in.arguments[0];
    // The slot question's own rule, asked before the connect so that a refusal costs no load.
    if (!validSlot(Val(slot)))
        return in.fail(UsageError, inQuotes(InvalidSlotMessage) + ": slot \"" + slot + "\" is none of 1 to 8");

    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;
    session.dialogs().slotAnswer = slot;
    Form1& form = session.form();
    // Remembered before the click, so any message shown after it is the editor's reply to this
    // store.
    const std::size_t messages = session.dialogs().shown.size();
    bool started = false;
    if (const int s = session.perform([&] { form.Command8.userClick(); }, "storing into slot " + slot,
                                      DeviceSession::Awaited::Acknowledgement, &started))
        return s;
    if (!started) {
        const auto& shown = session.dialogs().shown;
        // When the editor showed a message on refusing, its text leads the failure line in quotes.
        const std::string said = shown.size() > messages ? inQuotes(shown.back().text) + ": " : std::string();
        return disconnectAfter(session, session.fail(UsageError, said + "the editor refused slot \"" + slot + "\""));
    }
    // The confirmation the window shows.
    if (session.dialogs().shown.size() > messages) session.say(session.dialogs().shown.back().text);
    return disconnectAfter(session, Success);
}

std::optional<int> modeNumber(const std::string& text)
{
    // One or two digits only, so stoi can neither throw nor overflow; "07" gives 7, while "0" and
    // "17" fall outside 1..ModeCount and give nothing.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int mode = std::stoi(text);
    return mode >= 1 && mode <= ModeCount ? std::optional<int>(mode) : std::nullopt;
}

int recallCommand(Invocation& in)
{
    const std::optional<int> mode = modeNumber(in.arguments[0]);
    if (!mode) return in.usage("MODE must be a number from 1 to 16 (1..8 the user modes, 9..16 the preset effects)");
    if (const int s = checkOut(in)) return s;

    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;
    Form1& form = session.form();
    bool started = false;
    // Modes are numbered from 1, the buttons from 0: mode 9 clicks mOption[8]. perform waits for
    // the recall's end, not an acknowledgement.
    if (const int s = session.perform([&] { form.mOption[static_cast<std::size_t>(*mode - 1)].userClick(); },
                                      "recalling mode " + std::to_string(*mode), DeviceSession::Awaited::RecallEnd,
                                      &started))
        return s;
    // A recall that never started returns LinkFailure directly, without disconnectAfter.
    if (!started) return session.fail(LinkFailure, "the recall did not start: the link is not online");
    return disconnectAfter(session, in.out ? writePreset(in, session) : Success);
}

int setCommand(Invocation& in)
{
    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    // Every setting is checked before the connect, against the window's own ranges; each is
    // checked again just before it is applied, against the ranges the window has by then.
    for (const std::string& text : in.arguments) {
        // The first pass uses the form before any connect, so a bad setting costs neither the port
        // nor the load.
        const auto resolved = resolveSetting(session.form(), text);
        if (const auto* refusal = std::get_if<std::string>(&resolved)) return session.fail(UsageError, *refusal);
    }
    if (const int s = session.openPort()) return s;
    if (const int s = session.connect()) return s;

    // A stop part-way says which settings reached the processor.
    Form1& form = session.form();
    const std::size_t total = in.arguments.size();
    // Example: stopping at the third of five settings gives "applied 2 of 5".
    const auto applied = [&](std::size_t done) {
        return "applied " + std::to_string(done) + " of " + std::to_string(total);
    };
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& text = in.arguments[i];
        // Set before each setting, so a failure inside perform reports how many settings had
        // reached the processor and which one stopped.
        session.setStage(applied(i) + "; stopped at " + text);
        const auto resolved = resolveSetting(form, text);
        if (const auto* refusal = std::get_if<std::string>(&resolved)) {
            // The refusal names the setting, which the stage has named already.
            const std::size_t named = refusal->rfind(text + ": ", 0) == 0 ? text.size() + 2 : 0;
            const int refused = session.fail(UsageError, refusal->substr(named));
            session.setStage(applied(i));
            return disconnectAfter(session, refused);
        }
        const Setting& setting = std::get<Setting>(resolved);
        bool acted = true;
        // applyStep is called with step 0, 1, 2 and so on, each inside its own perform, until it
        // reports it did nothing; a click setting such as Command3=180 can thus take several
        // clicks.
        for (int step = 0; acted; ++step) {
            if (const int s = session.perform([&] { acted = applyStep(form, setting, step); }, "sending " + text))
                return s;
        }
        // Checked after the last step, so a control that clamped or ignored the value fails with
        // UsageError.
        if (!settingReached(form, setting)) {
            const int refused = session.fail(UsageError, "the control did not take the value");
            session.setStage(applied(i));
            return disconnectAfter(session, refused);
        }
    }
    session.setStage(applied(total));
    return disconnectAfter(session, Success);
}

int probeCommand(Invocation& in)
{
    DeviceSession session(in.platform, in.console, in.command.name, in.device);
    if (const int s = session.openPort()) return s;
    // probe instead of connect: only the poll byte goes out, as probe's help says, so there is
    // nothing to disconnect.
    if (const int s = session.probe()) return s;
    session.say(in.device.device + ": a processor answers");
    return Success;
}

int completionCommand(Invocation& in)
{
    // Only bash is accepted; any other shell name is a usage error.
    if (in.arguments[0] != "bash") return in.usage("SHELL must be bash, the one shell with a completion script");
    printBashCompletion(in.console.out);
    return Success;
}

// ---- The command table -------------------------------------------------------------------

} // namespace

const std::vector<CommandForm>& commands()
{
    // Each entry gives name, synopsis, summary, details, whether it needs a device, its own
    // options, its arguments, the fewest and most arguments (-1 for no limit) and the handler;
    // runCommand matches the name exactly.
    static const std::vector<CommandForm> table = {
        {"pull", "pull --port DEV --out FILE", "connect, load all 39 blocks, write FILE as a .ktv3, disconnect",
         "Reads the processor's whole parameter set as the editor's connect does and writes the preset file the "
         "window's save would write. FILE is replaced in one piece.",
         true, {{"out", "FILE", "The preset file to write; - for standard output.", true, Completes::Files}}, {}, 0,
         0, pullCommand},
        {"push", "push --port DEV FILE",
         "connect, load, read FILE, bulk download, await 35 82 13, read back and compare, disconnect",
         "Checks FILE as the editor's reader takes it before the port is opened, then loads it as the window's "
         "load button does and sends it in one bulk frame. The frame carries no checksum, so once the processor "
         "has acknowledged it the tool disconnects and connects again, loading every block, and compares as "
         "verify does; while the processor holds other values it downloads again, 3 downloads in all, and then "
         "fails with exit status 5 naming the first controls that differ (verify lists them all).",
         true,
         {{"no-verify", nullptr, "Do not read the processor back: end once the download is acknowledged."}},
         {{"FILE", "The preset file (.ktv3) to send.", Completes::Files}}, 1, 1, pushCommand},
        {"verify", "verify --port DEV FILE", "connect, load, compare what the processor holds with FILE, disconnect",
         "Compares the bulk frame a push of FILE sends with the one built from the loaded window, position by "
         "position: values that the processor stores differently but sends back as the same bytes (1000 Hz "
         "reads back as 1001 Hz) are equal. Prints position, control, the file's value and the processor's value "
         "for every value that differs. Exit status 0 when none does, 1 when some do.",
         true, {}, {{"FILE", "The preset file; - for standard input.", Completes::Files}}, 1, 1, verifyCommand},
        {"store", "store --port DEV SLOT", "connect, load, store the current settings into a slot, disconnect",
         "SLOT is the answer to the slot question, so the editor's rules apply: 2.5 stores into slot 2; 9, 0 and "
         "letters are refused.",
         true, {}, {{"SLOT", "The memory slot, 1 to 8."}}, 1, 1, storeCommand},
        {"recall", "recall --port DEV MODE [--out FILE]",
         "connect, load, recall mode 1..16, optionally write the result, disconnect",
         "Modes 1 to 8 are the user modes (the memory slots), 9 to 16 the processor's preset effects.", true,
         {{"out", "FILE", "Write the recalled settings to FILE as a .ktv3; - for standard output.", false,
           Completes::Files}},
         {{"MODE", "The mode, 1 to 16."}}, 1, 1, recallCommand},
        {"set", "set --port DEV NAME=VALUE...", "connect, load, apply each setting as a user edit, disconnect",
         "NAME is a control as the window names it: HcSlide1(3)=450, M_VSlide1=40 (a slider's position); "
         "List1=2 or List1=LR回声 (a list's entry); Check1=on|off; Command3=180 (clicked until it shows 180) "
         "or Command3=click; Ybcnd(9)=click, Command17=click, Command1=click (REST); ucSlider1(4).F=1000, "
         "ucSlider1(4).Q=1.4 (typed and entered), ucSlider1(4).db=-3.5. Settings apply in order, each waiting "
         "for its acknowledgement; a value outside the control's range is refused before it is applied.",
         true, {}, {{"NAME=VALUE", "The settings, in the order to apply them."}}, 1, -1, setCommand},
        {"show", "show FILE", "the preset, one line per value",
         "Prints lines 2 to 191: line number, control name, value as the file holds it, separated by tabs.",
         false, {}, {{"FILE", "The preset file; - for standard input.", Completes::Files}}, 1, 1, showCommand},
        {"diff", "diff FILE_A FILE_B", "the values that differ",
         "Prints line number, control name, A's value and B's value for every line whose values differ. Exit "
         "status 0 when none do, 1 when some do.",
         false, {},
         {{"FILE_A", "A preset file; - for standard input.", Completes::Files},
          {"FILE_B", "Another preset file; - for standard input.", Completes::Files}},
         2, 2, diffCommand},
        {"bulk", "bulk FILE", "the 217-byte bulk frame of FILE",
         "Prints the frame a push of FILE sends, as uppercase hexadecimal pairs on one line.", false, {},
         {{"FILE", "The preset file; - for standard input.", Completes::Files}}, 1, 1, bulkCommand},
        {"ports", "ports", "COM1..COM16 with the device behind each, as the editor maps them",
         "On Linux ZELTRA_COM<n>=<path> wins; COM1..COM4 are /dev/ttyS0..3 and COM5..COM16 the USB adapters.",
         false, {}, {}, 0, 0, portsCommand},
        {"probe", "probe --port DEV", "poll until ready: is a processor answering on DEV? (no frame sent)",
         "Sends the poll byte until the processor answers ready or the link gives up; nothing else.", true, {}, {},
         0, 0, probeCommand},
        {"completion", "completion bash", "a bash completion script for zeltra",
         "Prints a script that completes zeltra's commands, options and file names in bash. Load it with "
         "source <(zeltra completion bash), or save it as /usr/share/bash-completion/completions/zeltra.",
         false, {}, {{"SHELL", "bash."}}, 1, 1, completionCommand},
    };
    return table;
}

namespace {

// Columns count characters, not bytes: the texts may hold Chinese.
std::size_t characters(std::string_view text);

// One space at least follows the text, so a synopsis as wide as the column still stays apart from
// its summary; "ports" padded to 38 gets 33 spaces.
std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t chars = characters(text);
    return text + std::string(width > chars ? width - chars : 1, ' ');
}

void printOverview(std::ostream& out)
{
    out << "Usage: zeltra COMMAND [options] [arguments]\n"
           "The ZELTRA editor without its window: the same controls, link, presets and bulk download.\n\n"
           "Commands:\n";
    // Lists the commands in the table's order, synopsis column first.
    for (const CommandForm& c : commands()) out << "  " << padded(c.synopsis, 38) << c.summary << '\n';
    out << "\nEach command takes --help. Device commands take --timeout SECONDS (the longest time without\n"
           "progress, default 20), --deadline SECONDS (for the whole command, none by default) and --trace FILE.\n"
           "With --rooms FILE in place of --port they work in every room of a list at the same time: a line\n"
           "per room as it ends, then a summary; the exit status is the highest of any room.\n"
           "zeltra help COMMAND is COMMAND --help; zeltra --version prints the version. A FILE of - is\n"
           "standard input; --out - is standard output.\n"
           "Exit status: 0 success (diff, verify: no difference), 1 diff or verify found differences, 2 usage\n"
           "error or refused setting, 3 link failure, 4 file refused or unreadable, 5 push: the processor holds\n"
           "other values after 3 downloads; a device command stopped by SIGINT, SIGTERM or SIGHUP ends with 130,\n"
           "143 or 129 once the device is told the link ends.\n";
}

} // namespace

namespace {

// True for commands with their own out option (pull and recall); decides --out-dir and whether
// runInRooms makes a preset path per room.
bool writesPreset(const CommandForm& c)
{
    return std::any_of(c.options.begin(), c.options.end(),
                       [](const OptionForm& o) { return std::string_view(o.name) == "out"; });
}

} // namespace

// The order here is the order of the help's options and of the parser's registration: the shared
// device options, the command's own, --out-dir, then the limits and trace.
std::vector<OptionForm> optionsOf(const CommandForm& c)
{
    std::vector<OptionForm> options;
    if (c.device) options.insert(options.end(), {PortOption, RoomsOption, OnlyOption, JobsOption, JsonOption});
    options.insert(options.end(), c.options.begin(), c.options.end());
    if (c.device && writesPreset(c)) options.push_back(OutDirOption);
    if (c.device) {
        options.push_back(TimeoutOption);
        options.push_back(DeadlineOption);
        options.push_back(TraceOption);
    }
    return options;
}

namespace {

std::size_t characters(std::string_view text)
{
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
    // once: "LR回声" is 8 bytes but 4 characters.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The text broken at spaces into lines of at most width characters, each after indent.
std::string wrapped(std::string_view text, std::size_t width, const std::string& indent = {})
{
    std::string out, line;
    const auto flush = [&] {
        if (!line.empty()) out += indent + line + '\n';
        line.clear();
    };
    // Words are taken one at a time up to the next space; a word wider than width is never split
    // and stands alone on its line.
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // Breaks before a word when the line, a space and the word would pass width.
        if (!line.empty() && characters(line) + 1 + characters(word) > width) flush();
        if (!line.empty()) line += ' ';
        line += word;
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    flush();
    return out;
}

void printHelp(std::ostream& out, const CommandForm& c)
{
    out << "Usage: zeltra " << c.synopsis << "\n" << c.summary << ".\n\n" << wrapped(c.details, 100)
        << "\nOptions:\n";
    // Wraps to 76 characters with a 24-space indent, then drops the first line's indent: the
    // two-space margin and the 22-wide left column take its place, so the first line sits beside
    // the option's name.
    const auto line = [&](const std::string& left, const char* text) {
        const std::string lines = wrapped(text, 76, std::string(24, ' '));
        out << "  " << padded(left, 22) << lines.substr(24);
    };
    for (const OptionForm& o : optionsOf(c))
        line(std::string("--") + o.name + (o.valueName ? std::string(" ") + o.valueName : ""), o.description);
    line("-h, --help", "Show this text.");
    if (!c.arguments.empty()) {
        out << "\nArguments:\n";
        for (const ArgumentForm& a : c.arguments) line(a.name, a.description);
    }
}

// "0", negative values, inf and nan are refused; 86400 (24 h) passes and 86401 does not.
std::optional<double> seconds(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // the C locale's decimal point, whatever the user's
    if (!ok || !std::isfinite(value) || value <= 0 || value > 24 * 3600) return std::nullopt;
    return value;
}

// A value that begins with "-" (a negative number) where an option was looked for.
std::optional<std::string> dashedValue(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        if (argument.size() > 1 && argument[0] == QLatin1Char('-') &&
            (argument[1].isDigit() || argument[1] == QLatin1Char('.')))
            return argument.toStdString();
    }
    return std::nullopt;
}

// The arguments as a shell would take them back, for the trace's heading.
std::string commandLine(const QStringList& arguments)
{
    // Words made only of letters, digits and -_./=:,+@% stay bare; any other, such as
    // ucSlider1(4).db=-3.5, is put in single quotes, an inner quote becomes '\'' and an empty word
    // becomes ''.
    QStringList words;
    for (const QString& word : arguments) {
        const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetterOrNumber() || QStringLiteral("-_./=:,+@%").contains(c);
        });
        words << (plain ? word : "'" + QString(word).replace("'", "'\\''") + "'");
    }
    return words.join(' ').toStdString();
}

// A folder of the rooms' files: made when missing (its parents are not, so that a typing error
// shows); false with a line on stderr when it cannot be.
bool roomsFolder(const Invocation& in, const std::string& option, const std::string& folder)
{
    namespace fs = std::filesystem;
    // Built from the bytes as UTF-8, so a room folder with Chinese in its name is read as UTF-8
    // whatever the locale.
    const fs::path path(std::u8string(folder.begin(), folder.end()));
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    // create_directory makes only the last part of the path; a missing parent gives an error.
    if (fs::create_directory(path, error)) return true;
    // When nothing failed but no folder was made, something else sits at the path, reported with
    // the not_a_directory message.
    in.fail(FileRefused, option + " " + folder + ": " +
                             (error ? error.message() : std::make_error_code(std::errc::not_a_directory).message()) +
                             ": cannot make the folder");
    return false;
}

int runInRooms(Invocation& in, const QCommandLineParser& parser)
{
    // A platform without a newRoomPlatform factory cannot run rooms.
    if (!in.platform.newRoomPlatform) return in.fail(UsageError, "--rooms: rooms cannot run here");
    // in.out is set only when --out was given, which cannot serve several rooms.
    if (in.out) return in.usage("with --rooms, --out-dir DIR names the folder of the rooms' files");
    const auto& own = in.command.options;
    const bool outRequired = std::any_of(own.begin(), own.end(), [](const OptionForm& o) {
        return std::string_view(o.name) == "out" && o.required;
    });
    // A command whose --out is required (pull) needs --out-dir in its place.
    if (outRequired && !parser.isSet("out-dir")) return in.usage("missing --out-dir DIR (with --rooms)");
    // - as trace would mix every room's bytes on one standard error.
    if (in.device.tracePath == StandardInput) return in.usage("with --rooms, --trace names a folder");
    RoomsOptions options;
    options.json = parser.isSet("json");
    options.deadlineSeconds = in.device.deadlineSeconds;
    if (parser.isSet("jobs")) {
        bool number = false;
        // toInt fails on "2.5" or text, and 0 or less is refused as well.
        options.jobs = parser.value("jobs").toInt(&number);
        if (!number || options.jobs < 1) return in.usage("--jobs needs a whole number of rooms, 1 or more");
    }

    // readRoomList returns either the rooms or a refusal text, given as a usage error.
    auto list = readRoomList(parser.value("rooms").toStdString());
    if (const auto* refusal = std::get_if<std::string>(&list)) return in.fail(UsageError, *refusal);
    std::vector<Room> rooms = std::get<std::vector<Room>>(std::move(list));
    if (parser.isSet("only")) {
        auto picked = pickRooms(rooms, parser.value("only").toStdString());
        if (const auto* refusal = std::get_if<std::string>(&picked)) return in.usage(*refusal);
        rooms = std::get<std::vector<Room>>(std::move(picked));
    }
    // Commands that write no preset ignore --out-dir, and outDir stays empty.
    const std::string outDir = writesPreset(in.command) ? parser.value("out-dir").toStdString() : std::string();
    if (!outDir.empty() && !roomsFolder(in, "--out-dir", outDir)) return FileRefused;
    const std::string traceDir = in.device.tracePath;
    if (!traceDir.empty() && !roomsFolder(in, "--trace", traceDir)) return FileRefused;

    // runRooms calls this once per room, each with its own platform, console and stop flag; the
    // command runs as if --port named the room's port.
    return runRooms(rooms, options, in.platform, in.console, [&](const RoomRun& run) {
        WatchedOutput output(run.console.out);
        Console console{output, run.console.err, false, nullptr};
        // A room console without standard input, over a WatchedOutput of its own, so a room's lost
        // output is seen as a failure like a single run's.
        Invocation room{in.command, run.platform, console, output, in.arguments, {}, in.device, in.switches};
        room.device.device = run.room.port;
        room.device.deadlineSeconds = run.deadlineSeconds;
        room.device.sharedStop = &run.stop;
        // Example: --out-dir presets and room A101 give presets/A101.ktv3.
        if (!outDir.empty()) room.out = outDir + "/" + run.room.name + ".ktv3";
        if (!traceDir.empty()) room.device.tracePath = traceDir + "/" + run.room.name + ".trace";
        return in.command.run(room);
    });
}

int runCommand(const QStringList& arguments, CliPlatform& platform, Console& console, WatchedOutput& output)
{
    // arguments[0] is the program's name, so fewer than two means no command.
    if (arguments.size() < 2) {
        console.err << "zeltra: a command is missing (zeltra --help lists them)\n";
        return UsageError;
    }
    const std::string name = arguments[1].toStdString();
    // help alone prints the overview; help COMMAND becomes COMMAND --help below.
    if (name == "--help" || name == "-h" || (name == "help" && arguments.size() == 2)) {
        printOverview(console.out);
        return Success;
    }
    if (name == "--version" || name == "-V") {
        console.out << "zeltra " << ZELTRA_VERSION << '\n';
        return Success;
    }
    if (name == "help") {
        if (arguments.size() > 3) {
            console.err << "zeltra help: one command at a time (zeltra help COMMAND)\n";
            return UsageError;
        }
        // Runs again as "zeltra COMMAND --help", so help for an unknown command gives the
        // unknown-command line.
        return runCommand({arguments[0], arguments[2], QStringLiteral("--help")}, platform, console, output);
    }
    const std::vector<CommandForm>& table = commands();
    const auto command = std::find_if(table.begin(), table.end(), [&](const CommandForm& c) { return name == c.name; });
    if (command == table.end()) {
        console.err << "zeltra: unknown command \"" << name << "\" (zeltra --help lists them)\n";
        return UsageError;
    }

    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    for (const OptionForm& o : optionsOf(*command)) {
        QCommandLineOption option(QString::fromUtf8(o.name), QString::fromUtf8(o.description));
        if (o.valueName) option.setValueName(QString::fromUtf8(o.valueName));
        parser.addOption(option);
    }
    // The command's name is removed, since QCommandLineParser takes the first item as the
    // program's name and the rest as options and arguments.
    QStringList rest = arguments;
    rest.removeAt(1);

    Invocation in{*command, platform, console, output, {}, {}, {}, {}};
    // On a parse error, a negative number that looks like an option gets its own hint about --;
    // any other error uses the parser's text.
    if (!parser.parse(rest)) {
        if (const std::optional<std::string> value = dashedValue(rest))
            return in.usage("\"" + *value + "\" was taken for an option; a value that begins with - goes after -- (zeltra " +
                            command->name + " ... -- " + *value + ")");
        return in.usage(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        printHelp(console.out, *command);
        return Success;
    }
    for (const QString& argument : parser.positionalArguments()) in.arguments.push_back(argument.toStdString());
    const int given = static_cast<int>(in.arguments.size());
    // The first missing argument is named: diff with one file gives "missing FILE_B".
    if (given < command->minArguments)
        return in.usage(std::string("missing ") + command->arguments[static_cast<std::size_t>(given)].name);
    // -1 means no upper limit; show a b gives unexpected argument "b", the first one past the
    // limit.
    if (command->maxArguments >= 0 && given > command->maxArguments)
        return in.usage("unexpected argument \"" + in.arguments[static_cast<std::size_t>(command->maxArguments)] + "\"");

    const bool rooms = command->device && parser.isSet("rooms");
    for (const OptionForm& o : optionsOf(*command)) {
        const QString option = QString::fromUtf8(o.name);
        // A room list names the ports, and a folder the rooms' files.
        const bool roomsStandIn = rooms && std::string_view(o.name) == "out";
        if (o.required && !roomsStandIn && !parser.isSet(option))
            return in.usage(std::string("missing --") + o.name + " " + o.valueName);
        // An option given with an empty value is refused, so later code never sees an empty --out,
        // --port or --trace.
        if (o.valueName && parser.isSet(option) && parser.value(option).isEmpty())
            return in.usage(std::string("--") + o.name + " needs a value");
    }
    if (writesPreset(*command) && parser.isSet("out")) in.out = parser.value("out").toStdString();
    // The command's own switches without a value, such as no-verify, read by Invocation::given.
    for (const OptionForm& o : command->options)
        if (!o.valueName && parser.isSet(QString::fromUtf8(o.name))) in.switches.insert(o.name);

    // Commands without a device run here, before any port, rooms or limits are looked at.
    if (!command->device) return command->run(in);
    // Both --port and --rooms, or neither, is refused.
    if (rooms == parser.isSet("port")) return in.usage("name the device with --port DEV or the rooms with --rooms FILE");
    if (!rooms) {
        for (const OptionForm& o : {OnlyOption, JobsOption, JsonOption, OutDirOption}) {
            const QString option = QString::fromUtf8(o.name);
            if (parser.optionNames().contains(option)) // as given: a command without the option never has it set
                return in.usage(std::string("--") + o.name + " goes with --rooms");
        }
    }
    in.device.device = parser.value("port").toStdString();
    // Each option found sets its field in in.device; an option not given leaves the field as
    // DeviceOptions holds it.
    for (const auto& [option, limit] :
         {std::pair{"timeout", &in.device.timeoutSeconds}, std::pair{"deadline", &in.device.deadlineSeconds}}) {
        if (!parser.isSet(option)) continue;
        const std::optional<double> value = seconds(parser.value(option));
        if (!value) return in.usage(std::string("--") + option + " needs a number of seconds above 0");
        *limit = *value;
    }
    if (parser.isSet("trace")) in.device.tracePath = parser.value("trace").toStdString();
    // The command as a shell would repeat it, kept for the trace's heading.
    in.device.commandLine = commandLine(arguments);
    return rooms ? runInRooms(in, parser) : command->run(in);
}

} // namespace

int run(const QStringList& arguments, CliPlatform& platform, Console& console)
{
    // Every command writes through this wrapper, which records whether the bytes arrived.
    WatchedOutput output(console.out);
    // Standard error, the terminal flag and standard input pass through unchanged.
    Console watched{output, console.err, console.errIsTerminal, console.in};
    const int status = runCommand(arguments, platform, watched, output);
    // A command that failed has said why in its one line; output lost after a success or a
    // difference makes the command fail, so a script never takes what did not arrive.
    if (output.arrived() || (status != Success && status != Differences)) return status;
    const std::vector<CommandForm>& table = commands();
    // The command's name is added to the line only when the second argument is one of the table's
    // commands.
    const bool named = arguments.size() > 1 && std::any_of(table.begin(), table.end(), [&](const CommandForm& c) {
                           return arguments[1] == QLatin1String(c.name);
                       });
    console.err << "zeltra" << (named ? " " + arguments[1].toStdString() : std::string())
                << ": standard output: " << output.failure() << ": cannot write the output\n";
    // Lost output is reported as FileRefused, status 4.
    return FileRefused;
}

} // namespace zeltra::cli
