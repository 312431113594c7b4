// Writes the seed corpora: what the real writers produce (the device's replies and state file,
// the editor's frames and preset file), so that the fuzzers start from inputs that go deep.
// Usage: fuzz_make_corpus DIR   (DIR/<target>/<seed>; the repository's is fuzz/corpus)

#include "receive_path_input.h"

#include "form/Form1.h"
#include "params/Catalogue.h"
#include "presets/PresetWriter.h"
#include "sim/DeviceModel.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "toolkit/TelnetComPort.h"
#include "ui/Editor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace zeltra {
namespace {

namespace fs = std::filesystem;
namespace rp = receive_path;

// Throws on any failure so that main reports it and returns 1; the stream's state after the write
// covers a file that never opened as well as a short write.
void writeFile(const fs::path& path, const std::string& bytes)
{
    // Each target's seeds go in their own subdirectory, and the dictionaries in DIR/.., so neither
    // needs to exist beforehand.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeFile(const fs::path& path, const Bytes& bytes) { writeFile(path, std::string(bytes.begin(), bytes.end())); }

// An editor talking to a DeviceModel on virtual time, recording both directions.
struct Session {
    // Every write the editor makes is fed to the device at once, and a non-empty reply is recorded
    // and put on the port to arrive 2 ms later. The recorded time uses the same 2 ms, so
    // receiveSteps replays each reply when it arrived.
    explicit Session(DeviceState working = DeviceState::startValues()) : device(std::move(working))
    {
        editor.startUp();
        port.peer = [this](const Bytes& written) {
            writes.insert(writes.end(), written.begin(), written.end());
            const Bytes reply = device.feed(written);
            // A frame the device does not answer leaves no record, so replies hold only bytes that
            // reached the editor.
            if (reply.empty()) return;
            replies.push_back({clock.nowMs() + 2, reply});
            port.arrive(reply, 2);
        };
    }
    void connect()
    {
        editor.form.mnulianji.userClick();
        // Virtual time runs until the editor is online or 20000 ms pass; a connect that never
        // finishes stops the whole corpus build.
        if (!clock.runUntil([this] { return editor.form.online(); }, 20000)) throw std::runtime_error("no connect");
        clock.advance(50);
    }
    // Whatever was recorded so far drops out of the next seed; since marks the moment from which
    // receiveSteps counts.
    void forget()
    {
        writes.clear();
        replies.clear();
        since = clock.nowMs();
    }

    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    DeviceModel device;
    Bytes writes;
    struct Reply {
        std::int64_t at;
        Bytes bytes;
    };
    std::vector<Reply> replies;
    std::int64_t since = 0;
};

// The replies as fuzz_receive_path steps: each arrives when it did, after the header.
Bytes receiveSteps(const Session& s, Bytes header)
{
    Bytes out = std::move(header);
    std::int64_t now = s.since;
    const auto moveTo = [&](std::int64_t until) {
        while (until > now) {
            const auto step = static_cast<std::uint8_t>(std::min<std::int64_t>(until - now, 255));
            out.insert(out.end(), {0, step});
            now += step;
        }
    };
    for (std::size_t i = 0; i < s.replies.size(); ++i) {
        const Session::Reply& r = s.replies[i];
        // One step carries at most MaxChunk bytes, so a longer reply cannot be replayed as it
        // came.
        if (r.bytes.size() > rp::MaxChunk) throw std::runtime_error("a reply longer than a step");
        moveTo(r.at);
        // The delay runs up to the next reply's time, or 30 ms past the last one. A gap over 255
        // ms is clamped here and the rest filled by moveTo at the next reply.
        const std::int64_t next = i + 1 < s.replies.size() ? s.replies[i + 1].at : r.at + 30;
        const auto delay = static_cast<std::uint8_t>(std::clamp<std::int64_t>(next - now, 0, 255));
        out.push_back(static_cast<std::uint8_t>(r.bytes.size()));
        out.push_back(delay);
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
        now += delay;
    }
    return out;
}

// The eight header bytes in fuzz_receive_path's order. CommandArg, CommandIndex and both counts
// are 0, and timers is the h5 bit set (1 runs Timer1, 8 runs Timer4).
Bytes header(rp::State state, std::uint8_t codeOrMode, std::uint8_t timers, std::uint8_t block = 0)
{
    return {state, codeOrMode, block, 0, 0, timers, 0, 0};
}

void append(Bytes& to, std::initializer_list<std::uint8_t> step) { to.insert(to.end(), step); }

// The first two seeds are recorded from real sessions; the online ones and the bad line are
// written out step by step.
void receivePath(const fs::path& dir)
{
    {
        Session s;
        s.editor.form.mnulianji.userClick();
        s.clock.runUntil([&] { return s.editor.form.online(); }, 20000);
        writeFile(dir / "connect_load", receiveSteps(s, header(rp::ConnectClicked, 0, 1)));
    }
    {
        Session s;
        s.connect();
        s.forget();
        // Option 9 is the index the header's second byte names, and the fuzzer clicks the same
        // mOption.
        s.editor.form.mOption[9].userClick();
        s.clock.runUntil([&] { return s.editor.form.XTab1.visible(); }, 20000);
        writeFile(dir / "recall_mode_10", receiveSteps(s, header(rp::Recall, 9, 1)));
    }
    // Online transactions: ready, then the acknowledgement.
    Bytes edit = header(rp::Online, rp::codeIndex(52), 1);
    // Two bytes arrive now, 25 ms pass, then four more bytes, then 30 ms.
    append(edit, {2, 25, 0x5A, 0x79, 4, 30, 0x35, 0x82, 0x07, 0x0F});
    writeFile(dir / "edit_ack_52", edit);
    Bytes slot = header(rp::Online, rp::codeIndex(70), 1);
    append(slot, {2, 25, 0x5A, 0x79, 4, 30, 0x35, 0x82, 0x12, 0x03});
    writeFile(dir / "slot_store", slot);
    Bytes bulk = header(rp::Online, rp::codeIndex(71), 8);
    // An empty step lets 60 ms pass before the three bytes come.
    append(bulk, {0, 60, 3, 30, 0x35, 0x82, 0x13});
    writeFile(dir / "bulk_ack", bulk);
    Bytes disconnect = header(rp::Online, rp::codeIndex(1), 1);
    append(disconnect, {2, 25, 0x5A, 0x79, 4, 30, 0x35, 0x82, 0x01, 0x00});
    writeFile(dir / "disconnect", disconnect);
    // A load at block 5 on a bad line: garbage, a block cut short, a late duplicate, then the line fails.
    Bytes noise = header(rp::ConnectLoad, 0, 1, 4);
    append(noise, {2, 25, 0x33, 0x44, 2, 25, 0x5A, 0x79, 4, 25, 0x10, 0x05, 0x00, 0x00});
    // The final LineError step carries no bytes, only its 40 ms delay.
    append(noise, {2, 25, 0x5A, 0x79, 8, 25, 0x10, 0x04, 0, 0, 0, 0, 0, 0, rp::LineError, 40});
    writeFile(dir / "bad_line", noise);
}

// Seeds are [block][mode][payload]. Mode 0 is a connect load, mode 1 a recall clicking option (1
// >> 1) % size, that is index 0. Recall seeds carry factory effect 2's payloads and stop after
// kLastRecallBlock.
void blockDecoder(const fs::path& dir)
{
    const DeviceState start = DeviceState::startValues();
    const DeviceState effect = DeviceState::factoryEffect(2);
    for (int b = kFirstBlock; b <= kLastBlock; ++b) {
        char name[32];
        // Two uppercase hex digits: block 10 becomes "block_0A".
        std::snprintf(name, sizeof name, "block_%02X", b);
        Bytes seed{static_cast<std::uint8_t>(b), 0};
        const Bytes& payload = start.payload(b);
        seed.insert(seed.end(), payload.begin(), payload.end());
        writeFile(dir / name, seed);
        if (b > kLastRecallBlock) continue;
        std::snprintf(name, sizeof name, "recall_%02X", b);
        Bytes recall{static_cast<std::uint8_t>(b), 1};
        recall.insert(recall.end(), effect.payload(b).begin(), effect.payload(b).end());
        writeFile(dir / name, recall);
    }
}

// The prefix is fuzz_sim_frames' header: seed 0x5A (0x5B once its low bit is set), longest chunk 1
// + 7 % 24 = 8, and no faults. What follows is the editor's own writes.
void simFrames(const fs::path& dir)
{
    const Bytes prefix{0x5A, 7, 0};
    auto seed = [&](const Bytes& writes) {
        Bytes out = prefix;
        out.insert(out.end(), writes.begin(), writes.end());
        return out;
    };
    Session s;
    s.connect();
    writeFile(dir / "connect", seed(s.writes));

    // Dropping the connect's writes leaves only the edits, the slot store and the recall in the
    // second seed.
    s.forget();
    Form1& f = s.editor.form;
    f.HcSlide1[3].userSetValue(450);
    s.clock.advance(300);
    f.ucSlider1[4].userTypeF("1000");
    f.ucSlider1[4].userEnterF();
    s.clock.advance(300);
    // The answer is queued before the click whose input dialog reads it.
    s.dialogs.inputAnswers.push_back("3");
    f.Command8.userClick();
    s.clock.advance(300);
    f.mOption[10].userClick();
    s.clock.runUntil([&] { return f.XTab1.visible(); }, 20000);
    writeFile(dir / "edits_slot_recall", seed(s.writes));

    // The import reads a real file, so the preset is saved to a temporary path first and removed
    // once the load's writes are recorded.
    const fs::path preset = fs::temp_directory_path() / "zeltra-make-corpus.ktv3";
    std::string error;
    if (!savePresetFile(f, preset.string(), error)) throw std::runtime_error(error);
    s.forget();
    s.dialogs.fileAnswers.push_back(preset.string());
    f.Command9.userClick();
    s.clock.runUntil([&] { return f.XTab1.visible(); }, 20000);
    fs::remove(preset);
    writeFile(dir / "import", seed(s.writes));
}

void simState(const fs::path& dir)
{
    writeFile(dir / "start_values", DeviceState::startValues().toText());
    writeFile(dir / "effect_5", DeviceState::factoryEffect(5).toText());
    // Comment lines and blank lines around a single block line.
    writeFile(dir / "partial", std::string("# two blocks, the rest at their start values\n\n") +
                                   "01: 68 78 00 00 68 78\n" + "  # nothing here\n");
}

void presetReader(const fs::path& dir)
{
    Session fresh;
    writeFile(dir / "start_values.ktv3", *presetFileContent(fresh.editor.form));
    // Connecting to a device holding factory effect 3 loads its blocks into the controls, so the
    // second preset differs from the start values.
    Session loaded(DeviceState::factoryEffect(3));
    loaded.connect();
    writeFile(dir / "effect_3.ktv3", *presetFileContent(loaded.editor.form));
}

// A libFuzzer dictionary line: a quoted token with quote and backslash escaped, and every byte
// outside printable ASCII written as \xNN, so byte 255 becomes "\xFF".
std::string dictEntry(std::string_view token)
{
    std::string out = "\"";
    for (unsigned char c : token) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"\n";
}

// Each example is written twice, with mode byte 0 (offline) and 1 (online). The token set drops
// duplicates shared between parameters and EQ groups.
void cliSettings(const fs::path& dir, const fs::path& dictionary)
{
    const char* const examples[] = {"HcSlide1(3)=450", "M_VSlide1=40",      "List1=2",  "Check1=on",
                                    "Command3=180",    "Ybcnd(9)=click",    "ucSlider1(4).F=1000"};
    int n = 0;
    for (const char* e : examples) {
        writeFile(dir / ("offline_" + std::to_string(n)), std::string(1, '\0') + e);
        writeFile(dir / ("online_" + std::to_string(n++)), std::string(1, '\1') + e);
    }
    std::set<std::string_view> tokens{"=", "click", "on", "off", ".F", ".Q", ".db", "Ybcnd(", "Command17", "Command25"};
    for (const Parameter& p : parameters()) {
        tokens.insert(p.control);
        tokens.insert(p.states.begin(), p.states.end());
    }
    for (const EqGroup& g : eqGroups()) {
        tokens.insert(g.bandsControl);
        tokens.insert(g.resetControl);
    }
    std::string dict;
    for (std::string_view t : tokens) dict += dictEntry(t);
    writeFile(dictionary, dict);
}

// A server's side of the Telnet COM port option: its answers to the client's start, then line
// bytes as the codec escapes them (a block reply from the device, then FF and a CR NUL).
void telnetComPort(const fs::path& dir, const fs::path& dictionary)
{
    // Telnet's command bytes; option 44 is the COM port option, 0 binary, 1 echo, 3 suppress
    // go-ahead.
    constexpr std::uint8_t iac = 255, sb = 250, se = 240, will = 251, wont = 252, doo = 253, dont = 254;
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // A COM port subnegotiation: IAC SB 44, the body, then IAC SE.
    const auto sub = [&](std::initializer_list<std::uint8_t> body) { return cat({{iac, sb, 44}, body, {iac, se}}); };
    const Bytes acknowledge{iac, doo, 44, iac, doo, 0, iac, will, 0, iac, doo, 3, iac, will, 3, iac, will, 1};
    Bytes reply{0x10, static_cast<std::uint8_t>(kFirstBlock)};
    const DeviceState start = DeviceState::startValues();
    reply.insert(reply.end(), start.payload(kFirstBlock).begin(), start.payload(kFirstBlock).end());
    reply.insert(reply.end(), {0xFF, 0x0D, 0x00});
    // The reply goes through the codec's own encoder, so the seed's line bytes are escaped just as
    // a server's would be.
    const Bytes line = TelnetComPort().encode(reply);

    // The first byte chooses the reads and the line (fuzz_telnet_com_port.cpp).
    writeFile(dir / "accepted",
              cat({{0x07}, acknowledge, sub({101, 0, 0, 0x96, 0}), sub({102, 8}), sub({103, 1}), sub({104, 1}), line}));
    writeFile(dir / "refused", cat({{0x03}, {iac, dont, 44, iac, wont, 0}, line}));
    writeFile(dir / "other_line", cat({{0x4F}, acknowledge, sub({101, 0, 0, 0x25, 0x80}), sub({102, 7}),
                                       sub({103, 3}), sub({104, 2}), sub({106, iac, iac}), line}));

    const auto token = [](std::initializer_list<std::uint8_t> bytes) {
        return dictEntry(std::string(bytes.begin(), bytes.end()));
    };
    // Tokens for every verb against every option the seeds use, and each COM port subnegotiation
    // head.
    std::string dict = token({iac, iac}) + token({iac, se});
    for (std::uint8_t verb : {will, wont, doo, dont})
        for (int option : {0, 1, 3, 44}) dict += token({iac, verb, static_cast<std::uint8_t>(option)});
    for (int command : {101, 102, 103, 104, 106, 107})
        dict += token({iac, sb, 44, static_cast<std::uint8_t>(command)});
    writeFile(dictionary, dict);
}

} // namespace
} // namespace zeltra

int main(int argc, char** argv)
{
    // Exit status 2 for wrong usage, 1 when a seed cannot be built or written.
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_corpus DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        zeltra::receivePath(dir / "receive_path");
        zeltra::blockDecoder(dir / "block_decoder");
        zeltra::simFrames(dir / "sim_frames");
        zeltra::simState(dir / "sim_state");
        zeltra::presetReader(dir / "preset_reader");
        zeltra::cliSettings(dir / "cli_settings", dir / ".." / "cli_settings.dict");
        zeltra::telnetComPort(dir / "telnet_com_port", dir / ".." / "telnet_com_port.dict");
    } catch (const std::exception& e) {
        std::cerr << "fuzz_make_corpus: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
