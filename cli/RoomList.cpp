/*
 * Turns a room list into Room records, checking every line before any is returned and stopping at
 * the first bad one with "file:line: why". readRoomList loads the whole file as bytes and hands it
 * to parseRoomList. parseRoomList splits the text into lines and each line into words, then passes
 * the name to roomNameRefusal and the port to portRefusal. Only after both pass is the name tested
 * against earlier names by its case-folded form. pickRooms narrows a parsed list to the names of a
 * comma-separated option, folding them the same way.
 */
#include "cli/RoomList.h"

#include "cli/DeviceSession.h"
#include "toolkit/ComPortMap.h"
#include "toolkit/NetworkPortName.h"

#include <QString>
#include <QStringDecoder>

#include <fstream>
#include <sstream>
#include <QHash>

namespace zeltra::cli {

namespace {

// The UTF-8 byte order mark; parseRoomList drops it only at the very start of the text.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool blank(char c) { return c == ' ' || c == '\t'; }

// Windows gives these names (with any extension) to devices, whatever the folder.
bool windowsDeviceName(const QString& name)
{
    // The part before the first dot, in upper case: "com3.txt" gives "COM3" and "nul.tar.gz" gives
    // "NUL".
    const QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    static const char* const Fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* fixed : Fixed)
        if (base == QLatin1String(fixed)) return true;
    // Four characters, COM or LPT then a digit in the fourth: "COM1" and "LPT9" match, "COM10"
    // does not.
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3].isDigit();
}

// Names that differ in case only would be one file on Windows.
QString foldedName(const std::string& name) { return QString::fromStdString(name).toCaseFolded(); }

// Empty when the port may be used: a COM number must not pass ComPortMap::highestPort, a network
// name must parse, and anything else is taken as a device name unchecked.
std::string portRefusal(const std::string& port)
{
    if (const std::optional<int> n = comNumber(port)) {
        if (*n > ComPortMap::highestPort)
            return "\"" + port + "\" is no COM port: they run from COM1 to COM" + std::to_string(ComPortMap::highestPort);
        return {};
    }
    if (!NetworkPortName::isNetworkName(port)) return {}; // a device
    std::string refusal;
    return NetworkPortName::parse(port, refusal) ? std::string() : refusal;
}

} // namespace

// The checks run in order and the first failure is returned: valid UTF-8, not "." or "..", allowed
// characters only, then no reserved Windows device name.
std::string roomNameRefusal(const std::string& name)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromStdString(name));
    if (utf8.hasError()) return "the name is not UTF-8";
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return "\"" + name + "\" cannot be a room's name: it names a folder";
    // Surrogate halves pass this loop so that the character they form together can be judged whole
    // in the next one.
    for (const QChar c : text) {
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                             c == QLatin1Char('.') || c.isHighSurrogate() || c.isLowSurrogate();
        if (!allowed)
            return "\"" + name + "\" cannot be a room's name: use letters, digits, CJK characters, -, _ and . only";
    }
    // A character outside the BMP must be a letter or digit as well.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isHighSurrogate()) continue;
        // A high surrogate in last place has no partner and gives 0, which is no letter, so the
        // name is refused.
        const char32_t code = i + 1 < text.size() ? QChar::surrogateToUcs4(text[i], text[i + 1]) : 0;
        if (!QChar::isLetterOrNumber(code))
            return "\"" + name + "\" cannot be a room's name: use letters, digits, CJK characters, -, _ and . only";
        ++i;
    }
    if (windowsDeviceName(text))
        return "\"" + name + "\" cannot be a room's name: Windows keeps it for a device";
    return {};
}

std::variant<std::vector<Room>, std::string> parseRoomList(std::string_view text, const std::string& fileName)
{
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    std::vector<Room> rooms;
    QHash<QString, int> seen; // folded name -> its line
    int number = 0;
    // number counts every line, blank and comment lines included, so a refusal names the file's
    // own line; a last line without LF is still read, and a final LF starts no extra line.
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Drops one CR so a CR LF file gives the same words as an LF one.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto refuse = [&](const std::string& why) { return fileName + ":" + std::to_string(number) + ": " + why; };

        // The decoded text is thrown away: only whether the line's bytes, comment included, are
        // valid UTF-8 matters here.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(QByteArray(line.data(), static_cast<qsizetype>(line.size()))));
        if (utf8.hasError()) return refuse("the line is not UTF-8 text");

        // Words separated by blanks; a word that begins with # starts the comment.
        std::vector<std::string> words;
        for (std::size_t at = 0; at < line.size();) {
            if (blank(line[at])) {
                ++at;
                continue;
            }
            // A # counts only at a word's start: "101 COM5 # lobby" gives two words, while "101#a"
            // stays one word for the name check to refuse.
            if (line[at] == '#') break;
            std::size_t stop = at;
            while (stop < line.size() && !blank(line[stop])) ++stop;
            words.emplace_back(line.substr(at, stop - at));
            at = stop;
        }
        if (words.empty()) continue;
        if (words.size() == 1) return refuse("room \"" + words[0] + "\" has no port (NAME PORT)");
        if (words.size() > 2)
            return refuse("\"" + words[2] + "\" after the port: a line holds a name and a port (NAME PORT)");
        if (const std::string why = roomNameRefusal(words[0]); !why.empty()) return refuse(why);
        if (const std::string why = portRefusal(words[1]); !why.empty()) return refuse(why);
        const QString folded = foldedName(words[0]);
        if (const auto earlier = seen.constFind(folded); earlier != seen.cend())
            return refuse("room \"" + words[0] + "\" is named on line " + std::to_string(*earlier) +
                          " already (names are file names: case does not tell them apart)");
        seen.insert(folded, number);
        rooms.push_back({words[0], words[1], number});
    }
    // An empty file, or one of blank and comment lines only.
    if (rooms.empty()) return fileName + ": the list names no room";
    return rooms;
}

std::variant<std::vector<Room>, std::string> readRoomList(const std::string& path)
{
    // Binary mode leaves CRs in place for parseRoomList to strip, on any platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot read the room list";
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return path + ": cannot read the room list";
    return parseRoomList(content.str(), path);
}

std::variant<std::vector<Room>, std::string> pickRooms(const std::vector<Room>& rooms, const std::string& only)
{
    std::vector<QString> wanted;
    // Empty items are skipped, so "101,,VIP-3" names two rooms; each name is trimmed and folded
    // before the lookup.
    for (const QString& name : QString::fromStdString(only).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString folded = name.trimmed().toCaseFolded();
        const bool known = std::any_of(rooms.begin(), rooms.end(),
                                       [&](const Room& room) { return foldedName(room.name) == folded; });
        if (!known) return "--only: no room is named \"" + name.trimmed().toStdString() + "\" in the list";
        wanted.push_back(folded);
    }
    // Reached only when `only` was empty or held nothing but commas.
    if (wanted.empty()) return std::string("--only needs one room name or more, separated by commas");
    std::vector<Room> picked;
    // Walking the list, not `only`, keeps the list's order and takes each room once, even one
    // named twice.
    for (const Room& room : rooms)
        if (std::find(wanted.begin(), wanted.end(), foldedName(room.name)) != wanted.end()) picked.push_back(room);
    return picked;
}

} // namespace zeltra::cli
