/*
 * Reads a preset file into the window's controls and, once every line was taken, starts sending
 * the whole set to the processor. splitLines cuts a file's or stream's bytes into at most 191
 * lines. applyPresetLines checks the header, converts each further line from GBK and hands it to
 * applyLine with its entry from presetLines. loadPresetClick joins these behind the loading view
 * and needs the device online.
 */
#include "presets/PresetReader.h"

#include "form/Form1.h"
#include "link/LoadingView.h"
#include "params/Numbers.h"
#include "presets/BulkDownload.h"
#include "presets/Gbk.h"
#include "presets/PresetLines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>

namespace zeltra {

namespace {

// The longest line of a real file is a few dozen bytes.
constexpr std::size_t MaxLineBytes = 64 * 1024;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

PresetReadResult failed(int line, std::string reason)
{
    return {PresetReadStatus::Failed, line, std::move(reason)};
}

void applyEchoRules(Form1& f)
{
    const ListBox& list = f.List1;
    const int i = list.selectedIndex();
    // With no selection the entry is empty and falls into the last branch.
    const std::string entry =
        i >= 0 && i < static_cast<int>(list.items().size()) ? list.items()[static_cast<std::size_t>(i)] : "";
    // Each branch sets which HcSlide1 sliders are enabled and whether the Label12 labels show; the
    // last two also set Label3[22] and Label3[23].
    if (entry == "关") {
        for (Slider& s : f.HcSlide1) s.setEnabled(false);
        for (Label& l : f.Label12) l.setVisible(true);
    } else if (entry == "LR回声") {
        for (Label& l : f.Label12) l.setVisible(true);
        for (Slider& s : f.HcSlide1) s.setEnabled(true);
        f.Label3[22].setEnabled(true);
        f.Label3[23].setEnabled(true);
    } else {
        f.Label3[22].setEnabled(false);
        f.Label3[23].setEnabled(false);
        for (std::size_t s = 0; s <= 3; ++s) f.HcSlide1[s].setEnabled(true);
        for (Label& l : f.Label12) l.setVisible(false);
        f.HcSlide1[4].setEnabled(false);
        f.HcSlide1[5].setEnabled(false);
    }
}

void applySlider(Form1& f, const PresetLine& line, const std::string& text)
{
    Slider& slider = line.parameter->slider(f);
    const double read = Val(text);
    // The rounded value is held to the slider's limits: a line of 150 on a slider with maximum 100
    // gives 100.
    slider.setValue(static_cast<int>(std::clamp<long long>(nearest(read), slider.min(), slider.max())));
    switch (line.derived) {
    case DerivedText::None: break;
    case DerivedText::Verbatim: line.parameter->text(f).setText(text); break;
    // The box gets the value read plus 20, so a line of 60 puts the number 80 in it.
    case DerivedText::PlusTwenty: line.parameter->text(f).setText(shortest(read + 20)); break;
    }
}

// False when the line cannot be taken.
bool applyLine(Form1& f, const PresetLine& line, const std::string& text)
{
    // Only an Eq line whose text is not a number is refused; every other kind takes any text.
    switch (line.kind) {
    case PresetKind::Header: return true;
    case PresetKind::Eq: {
        const std::optional<double> value = parseEqValue(text);
        if (!value) return false;
        ucSlider& band = line.group->bands(f)[static_cast<std::size_t>(line.band)];
        switch (line.value) {
        case BandValue::Gain: band.setDb(*value); break;
        case BandValue::Q: band.setQ(*value); break;
        case BandValue::F:
            band.setF(*value);
            // The frequency is a band's last line: the graph takes the three values together.
            line.group->graph(f).setVal(line.band, band.F(), band.db(), band.Q());
            break;
        }
        return true;
    }
    case PresetKind::Slider: applySlider(f, line, text); return true;
    case PresetKind::Text: line.parameter->text(f).setText(text); return true;
    case PresetKind::Caption: line.parameter->button(f).setCaption(text); return true;
    case PresetKind::List: {
        ListBox& list = line.parameter->list(f);
        // The text must match an entry exactly; text that matches none clears the selection to -1.
        const auto it = std::find(list.items().begin(), list.items().end(), text);
        list.setSelectedIndex(it == list.items().end() ? -1 : static_cast<int>(it - list.items().begin()));
        // List1's selection also decides which echo controls are usable, so those rules run again
        // after it changes.
        if (line.parameter->control == "List1") applyEchoRules(f);
        return true;
    }
    }
    return false;
}

// The lines of what read(buffer, size) gives, 0 at the end; readError() says, after that end,
// why it came early, or nothing.
template <class Read, class ReadError> PresetFileLines splitLines(Read read, ReadError readError)
{
    PresetFileLines file;
    file.opened = true;
    std::string line;
    bool pending = false; // bytes of a line without its end yet
    char buf[8192];
    // Stops once 191 lines are held; bytes after that are never read.
    while (file.lines.size() < static_cast<std::size_t>(PresetLineCount)) {
        const std::size_t n = read(buf, sizeof buf);
        if (n == 0) {
            file.error = readError();
            break;
        }
        for (std::size_t i = 0; i < n && file.lines.size() < static_cast<std::size_t>(PresetLineCount); ++i) {
            if (buf[i] != '\n') {
                // A line reaching MaxLineBytes ends the split with an error and the lines read so
                // far.
                if (line.size() == MaxLineBytes) {
                    file.error = "line " + std::to_string(file.lines.size() + 1) + " is longer than " +
                                 std::to_string(MaxLineBytes) + " bytes";
                    return file;
                }
                line += buf[i];
                pending = true;
                continue;
            }
            // A CRLF line end loses its carriage return: "EQ5.0\r\n" gives "EQ5.0".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            file.lines.push_back(std::move(line));
            line.clear();
            // A trailing newline leaves pending false, so no empty extra line is added after it.
            pending = false;
        }
    }
    // The last line counts without its line end.
    if (pending && file.error.empty() && file.lines.size() < static_cast<std::size_t>(PresetLineCount)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(std::move(line));
    }
    return file;
}

} // namespace

PresetFileLines readPresetFileLines(const std::string& path)
{
    std::unique_ptr<std::FILE, FileClose> in(std::fopen(path.c_str(), "rb"));
    // This path never reaches splitLines, so opened is not set here.
    if (!in) {
        PresetFileLines file;
        file.error = path + ": " + std::strerror(errno);
        return file;
    }
    // Once fread gives 0, ferror tells a read error from the normal end of the file.
    return splitLines([&](char* buf, std::size_t size) { return std::fread(buf, 1, size, in.get()); },
                      [&] { return std::ferror(in.get()) ? path + ": " + std::strerror(errno) : std::string(); });
}

PresetFileLines readPresetFileLines(std::istream& in, const std::string& name)
{
    return splitLines(
        [&](char* buf, std::size_t size) {
            // Cleared so that a failure reports its own errno, not one left by earlier code.
            errno = 0;
            in.read(buf, static_cast<std::streamsize>(size));
            // A short final read still returns its bytes; the stream has failed by then, so the
            // next call gives 0 and ends the split.
            return static_cast<std::size_t>(in.gcount());
        },
        [&] {
            // Only bad() counts as an error; eof and fail are the stream's normal end.
            return in.bad() ? name + ": " + (errno != 0 ? std::strerror(errno) : "the read failed") : std::string();
        });
}

PresetReadResult applyPresetLines(Form1& form, const PresetFileLines& file)
{
    // A short file is reported at its first missing line, or with the read error when there was
    // one.
    const auto lineMissing = [&](int number) {
        return failed(number, file.error.empty() ? "the file ends before line " + std::to_string(number)
                                                 : file.error);
    };
    if (file.lines.empty()) return lineMissing(1);
    // The header is compared as raw bytes, before any GBK conversion.
    if (file.lines[0] != PresetHeader)
        return {PresetReadStatus::HeaderRefused, 1, "line 1 is not \"" + std::string(PresetHeader) + "\""};

    // Lines are applied in file order and the first failure stops there; controls set by earlier
    // lines keep their new values.
    for (const PresetLine& line : presetLines().subspan(1)) {
        const auto index = static_cast<std::size_t>(line.number - 1);
        if (index >= file.lines.size()) return lineMissing(line.number);
        const std::optional<std::string> text = gbkToUtf8(file.lines[index]);
        if (!text) return failed(line.number, "line " + std::to_string(line.number) + " is not GBK text");
        if (!applyLine(form, line, *text))
            return failed(line.number, "line " + std::to_string(line.number) + " (" + line.name +
                                           ") is not a number: \"" + *text + "\"");
    }
    return {PresetReadStatus::Complete, 0, {}};
}

void loadPresetClick(Form1& f)
{
    if (!f.online()) {
        f.Timer4.setEnabled(false);
        f.dialogs.messageBox("此功能在联机状态下才可以使用!", MsgButtons::Ok, MsgIcon::Critical, "系统提示");
        return;
    }
    const std::string path = f.dialogs.openFile("从电脑中调用", PresetFilter);
    if (path.empty()) return;

    // The loading view is entered before any control changes and is left again on every failure
    // below.
    enterLoadingView(f, std::string(ImportCaption));
    const PresetReadResult result = applyPresetLines(f, readPresetFileLines(path));
    // Only a refused header gets a message; a short file, bad GBK or a non-number leaves the view
    // without one.
    if (result.status == PresetReadStatus::HeaderRefused)
        f.dialogs.messageBox("此效果文件格式不正确.无法完成调用,请确认此效果文件是否为当前软件所保存的文件!",
                             MsgButtons::Ok, MsgIcon::Critical, Form1::Caption);
    if (result.status != PresetReadStatus::Complete) {
        leaveLoadingView(f);
        return;
    }
    // The loaded set belongs to no stored mode.
    for (OptionButton& option : f.mOption) option.setSelected(false);
    // Reached only after all 190 lines after the header were applied.
    startBulkDownload(f);
}

} // namespace zeltra
