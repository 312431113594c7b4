/*
 * Turns processor parameters into wire bytes and back, and builds the captions shown beside
 * sliders, with no shared state. Received data is held as uppercase hex text: readHexField cuts a
 * byte range out of it and hexValue folds those digits into one number. Frequencies use a
 * five-segment code with breakpoints at 150, 500, 1400 and 4000 Hz, which become codes 130, 305,
 * 605 and 1255. frequencyFromCode undoes the encoders segment by segment, and the cut-frequency
 * captions repeat the same segments. A change to one segment has to be carried through all of
 * them.
 */
#include "params/Codecs.h"

#include "params/Numbers.h"

#include <algorithm>

namespace zeltra {

namespace {

// Clamping before the cast keeps 300 at 255 and -5 at 0, where a plain cast would wrap them to 44
// and 251.
std::uint8_t toByte(long long n) { return static_cast<std::uint8_t>(std::clamp(n, 0LL, 255LL)); }
std::uint16_t toWord(long long n) { return static_cast<std::uint16_t>(std::clamp(n, 0LL, 65535LL)); }

// A character that is not a hex digit counts as 0, so a stray letter or space in a reply lowers
// the value instead of failing.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

std::string number(int n) { return std::to_string(n); }

} // namespace

// ---- Bytes and received hex text ----------------------------------------------------------

void splitWord(std::uint16_t value, std::uint8_t& hi, std::uint8_t& lo)
{
    // 1000 splits into hi 3 and lo 232, since 3 * 256 + 232 = 1000.
    hi = static_cast<std::uint8_t>(value / 256);
    lo = static_cast<std::uint8_t>(value % 256);
}

std::string hexText(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high nibble comes first, so byte 0x3C gives '3' and then 'C'.
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

int hexValue(std::string_view digits, std::size_t count)
{
    int value = 0;
    // Reading always runs to count digits and pads a short string on the right: "1A" read with
    // count 4 gives 0x1A00 = 6656, not 26.
    for (std::size_t i = 0; i < count; ++i) value = value * 16 + (i < digits.size() ? hexDigit(digits[i]) : 0);
    return value;
}

int readHexField(std::string_view rxHex, int byte, int count)
{
    if (byte < 0 || count <= 0) return 0;
    // Byte b starts at character 2b: byte 2 with count 2 on "00112233" takes "2233", which is
    // 8755.
    const std::size_t from = 2 * static_cast<std::size_t>(byte);
    const std::size_t digits = 2 * static_cast<std::size_t>(count);
    // A reply that ended early reads as though zero bytes had followed.
    const std::string_view field = from < rxHex.size() ? rxHex.substr(from, digits) : std::string_view{};
    return hexValue(field, digits);
}

// ---- FrequencyCode ---------------------------------------------------------------------------

std::optional<int> frequencyCode(double f, double limit)
{
    // Written so that a NaN F fails every test and writes nothing.
    if (!(f <= limit && f <= FrequencyLimit)) return std::nullopt;
    long long c = 0;
    // Each segment divides by its step and adds an offset, so the codes run on without a gap. 1000
    // Hz gives trunc(333.33) + 139 = 472, and 150 Hz and 151 Hz both give 130.
    if (f <= 150)
        c = nearest(f - 20);
    else if (f <= 500)
        c = trunc(f / 2) + 55;
    else if (f <= 1400)
        c = trunc(f / 3) + 139;
    else if (f <= 4000)
        c = trunc(f / 4) + 255;
    else
        c = trunc(f / 10) + 855;
    // Below 20 Hz the first segment would go negative; no band reaches it, 20 Hz is the floor.
    return static_cast<int>(std::max(c, 0LL));
}

bool encodeFrequencyCode(double f, std::uint8_t& hi, std::uint8_t& lo, double limit)
{
    const std::optional<int> c = frequencyCode(f, limit);
    if (!c) return false;
    splitWord(static_cast<std::uint16_t>(*c), hi, lo);
    return true;
}

std::optional<int> frequencyCodeWhole(std::int16_t f)
{
    // For positive values, integer division truncates as trunc does. A frequency below 20,
    // including a negative one, falls into the first segment and is raised to 0 by the max at the
    // end.
    if (f > 20000) return std::nullopt;
    int c = 0;
    if (f <= 150)
        c = f - 20;
    else if (f <= 500)
        c = f / 2 + 55;
    else if (f <= 1400)
        c = f / 3 + 139;
    else if (f <= 4000)
        c = f / 4 + 255;
    else
        c = f / 10 + 855;
    return std::max(c, 0);
}

bool encodeFrequencyCodeWhole(std::int16_t f, std::uint8_t& hi, std::uint8_t& lo)
{
    const std::optional<int> c = frequencyCodeWhole(f);
    if (!c) return false;
    splitWord(static_cast<std::uint16_t>(*c), hi, lo);
    return true;
}

int frequencyFromCode(int code)
{
    // Each branch counts up from the lowest code of its segment. Code 472 gives (472 - 305) * 3 +
    // 500 = 1001, so 1000 Hz reads back as 1001 Hz because the encoder truncated 333.33.
    if (code < 130) return code + 20;
    if (code < 305) return (code - 130) * 2 + 150;
    if (code < 605) return (code - 305) * 3 + 500;
    if (code < 1255) return (code - 605) * 4 + 1400;
    return (code - 1255) * 10 + 4000;
}

// Only the first four digits count, the two bytes of the field.
int decodeFrequencyCode(std::string_view hexDigits) { return frequencyFromCode(hexValue(hexDigits, 4)); }

// ---- One-byte codecs --------------------------------------------------------------------------

std::uint8_t encodeGain(double db) { return toByte(nearest((db + 12) * 10)); }
// Byte 120 is 0 dB: -12 dB encodes to 0 and +12 dB to 240, in steps of 0.1 dB.
double decodeGain(int byte) { return (byte - 120) / 10.0; }
std::uint8_t encodeQ(double q) { return toByte(nearest(q * 10)); }
double decodeQ(int byte) { return byte / 10.0; }

std::uint8_t encodeSwitch(bool active) { return active ? SwitchActive : SwitchInactive; }
// The two decoders differ only for bytes other than 00 and 7F: 0x01 is inactive to decodeSwitch
// but active to decodeFlag.
bool decodeSwitch(int byte) { return byte == SwitchActive; }
bool decodeFlag(int byte) { return byte != SwitchInactive; }

std::string phaseCaption(bool active) { return active ? "180" : "0"; }
std::string initialisationCaption(bool active) { return active ? "开" : "关"; }
std::string subwooferModeCaption(bool active) { return active ? "自动" : "手动"; }

std::uint8_t encodeSelector(int entry) { return toByte(entry); }
std::optional<int> decodeSelector(int byte, int first, int last)
{
    // A byte in range is the entry number itself, with no offset.
    if (byte < first || byte > last) return std::nullopt;
    return byte;
}

std::uint8_t encodePosition(int position) { return toByte(position); }
std::uint16_t encodePosition16(int position) { return toWord(position); }
int decodePosition(int value) { return value; }

// Position 30 goes out as 70, and decodeEffectRatio applies the same subtraction to get it back.
std::uint8_t encodeEffectRatio(int position) { return toByte(100 - position); }
int decodeEffectRatio(int byte) { return 100 - byte; }

// Position 1000 goes out as 600, and a position below 400 is held at 0.
std::uint16_t encodeHighCut(int position) { return toWord(position - 400); }
int decodeHighCut(int value) { return value + 400; }

// Keys -7..7 map onto bytes 0..14.
std::uint8_t encodeMusicKey(int key) { return toByte(key + 7); }
int decodeMusicKey(int byte) { return byte - 7; }

std::uint8_t encodeSwitchingTime(int seconds) { return toByte(seconds - 1); }
int decodeSwitchingTime(int byte) { return byte + 1; }

// ---- Display texts ------------------------------------------------------------------------

std::string lowCutText(int position)
{
    // Up to position 130 each step is 1 Hz from 20 Hz, and after that 2 Hz: 130 shows 150 and 155
    // shows 200, the frequencies frequencyFromCode gives for those codes.
    return number(position <= 130 ? position + 20 : 2 * position - 110);
}

std::optional<std::string> crossoverText(int position)
{
    if (position > 250) return std::nullopt;
    // At position 130 both formulas give 150, so this < shows the same text as the <= in
    // lowCutText.
    return number(position < 130 ? position + 20 : 2 * position - 110) + "HZ";
}

std::optional<std::string> cutFrequencyText(int position)
{
    if (position > 472) return std::nullopt;
    int hz = 0;
    // The segments are those of frequencyFromCode: 305 shows 500, 306 shows 503 and 472 shows
    // 1001.
    if (position <= 130)
        hz = position + 20;
    else if (position <= 305)
        hz = 2 * position - 110;
    else
        hz = 3 * position - 415;
    return number(hz) + "HZ";
}

std::string echoTimeText(int position) { return number(position * 4) + "ms"; }
std::string percentText(int position) { return number(position) + "%"; }
std::string reverbDelayText(int position) { return number(position) + "ms"; }
// Position 25 shows "2.5s", and 20 shows "2s" because shortest drops the zero fraction.
std::string reverbTimeText(int position) { return shortest(position / 10.0) + "s"; }
std::string highCutText(int position) { return shortest(position / 100.0) + "KHZ"; }
std::string subwooferLowCutText(int position) { return number(position + 20); }
std::string maxVolumeText(int position) { return number(position + 50); }
std::string musicKeyText(int key) { return number(key); }
// Zero and positive keys get a leading space where negative keys have their minus sign.
std::string musicKeyButtonText(int key) { return (key >= 0 ? " " : "") + number(key); }
std::string switchingTimeText(int seconds) { return number(seconds) + "s"; }

std::string balanceText(int position)
{
    if (position == 50) return "LR 50%";
    // The side away from 50 is shown as its share of 100, so position 30 shows "L 70%".
    if (position < 50) return "L " + number(100 - position) + "%";
    return "R " + number(position) + "%";
}

std::string effectRatioText(int position)
{
    if (position == 50) return "回声+混响";
    if (position < 50) return "混响 " + number(100 - position) + "%";
    return "回声 " + number(position) + "%";
}

} // namespace zeltra
