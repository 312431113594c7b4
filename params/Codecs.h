#pragma once

// How every parameter of the processor becomes wire bytes, how the bytes of a data block become
// a control's value again, and the text shown beside each kind of slider. Pure functions only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeltra {

// ---- Bytes and received hex text ----------------------------------------------------------

// A 16-bit value travels high byte first: value div 256, value mod 256.
void splitWord(std::uint16_t value, std::uint8_t& hi, std::uint8_t& lo);

// Bytes as the link holds what it received: two uppercase hex digits a byte, nothing between.
std::string hexText(std::span<const std::uint8_t> bytes);

// The hex digits read as one number; a missing digit reads as 0, as does any character that is
// not a hex digit. The result is unsigned: "8000" gives 32768.
int hexValue(std::string_view digits, std::size_t count);

// The field of `count` bytes at byte `byte` of a received block held as RxHex (two uppercase
// digits a byte, byte b at characters 2b .. 2b+1 counted from 0). A reply that ended early
// leaves the missing digits at 0.
int readHexField(std::string_view rxHex, int byte, int count = 1);

// ---- FrequencyCode ---------------------------------------------------------------------------

inline constexpr double FrequencyLimit = 20000;      // the band sliders' highest F
inline constexpr double SubwooferFrequencyLimit = 400; // subwoofer bands: the two lowest segments

// The code of a frequency in Hz, worked on the unrounded real F; nothing when F lies above
// `limit` or above 20000. A frequency below 20 Hz gets code 0 rather than a negative code.
std::optional<int> frequencyCode(double f, double limit = FrequencyLimit);

// Writes the code of F into hi and lo; with nothing to write (F above the limit) both bytes stay
// as the caller had them and the result is false.
bool encodeFrequencyCode(double f, std::uint8_t& hi, std::uint8_t& lo, double limit = FrequencyLimit);

// The bulk download's whole-hertz variant; for 20..20000 it gives the codes of the real encoder.
std::optional<int> frequencyCodeWhole(std::int16_t f);
bool encodeFrequencyCodeWhole(std::int16_t f, std::uint8_t& hi, std::uint8_t& lo);

// The frequency in whole Hz that a code stands for; codes above 2855 continue the last segment.
int frequencyFromCode(int code);

// The frequency carried by the hex digits of a two-byte field (missing digits read as 0).
int decodeFrequencyCode(std::string_view hexDigits);

// ---- One-byte codecs --------------------------------------------------------------------------
// Encoders return the wire byte; an encoded number outside 0..255 (no control range produces
// one) is held at the nearer end instead of wrapping into an unrelated value.

std::uint8_t encodeGain(double db);  // nearest((db + 12) * 10)
double decodeGain(int byte);         // (byte - 120) / 10
std::uint8_t encodeQ(double q);      // nearest(q * 10)
double decodeQ(int byte);            // byte / 10

inline constexpr std::uint8_t SwitchActive = 0x7F;
inline constexpr std::uint8_t SwitchInactive = 0x00;
std::uint8_t encodeSwitch(bool active);
// Phase, initialisation and subwoofer-mode switches: only 0x7F is the active state.
bool decodeSwitch(int byte);
// Panel-lock flags and the feedback-suppression flag: only 0x00 is the inactive state.
bool decodeFlag(int byte);

// The captions that show a switch's state.
std::string phaseCaption(bool active);          // "180" / "0"
std::string initialisationCaption(bool active); // "开" / "关"
std::string subwooferModeCaption(bool active);  // "自动" / "手动"

// A list entry's number; a byte that names no entry of first..last gives nothing (the control
// keeps its entry).
std::uint8_t encodeSelector(int entry);
std::optional<int> decodeSelector(int byte, int first, int last);

// A slider's position as it stands; the two low cuts of echo and reverb take two bytes.
std::uint8_t encodePosition(int position);
std::uint16_t encodePosition16(int position);
int decodePosition(int value);

std::uint8_t encodeEffectRatio(int position); // 100 - position
int decodeEffectRatio(int byte);              // position = 100 - byte

std::uint16_t encodeHighCut(int position); // position 400..1800 (10 Hz units) - 400
int decodeHighCut(int value);              // position = value + 400

std::uint8_t encodeMusicKey(int key); // key + 7
int decodeMusicKey(int byte);         // key = byte - 7

std::uint8_t encodeSwitchingTime(int seconds); // seconds - 1
int decodeSwitchingTime(int byte);             // seconds = byte + 1

// ---- Display texts ------------------------------------------------------------------------
// Positions are the sliders' 16-bit integer values.

// Microphone and music low cut (0..155): the frequency alone, 20..200.
std::string lowCutText(int position);
// Subwoofer crossover (0..250): frequency and "HZ"; above 250 the text is left as it was.
std::optional<std::string> crossoverText(int position);
// Echo and reverb low cut (0..472): frequency and "HZ"; above 472 the text is left as it was.
std::optional<std::string> cutFrequencyText(int position);

std::string echoTimeText(int position);      // position * 4 and "ms"
std::string percentText(int position);       // position and "%"
std::string reverbDelayText(int position);   // position and "ms"
std::string reverbTimeText(int position);    // position / 10 and "s"
std::string highCutText(int position);       // position / 100 and "KHZ"
std::string subwooferLowCutText(int position); // position + 20
std::string maxVolumeText(int position);     // position + 50
std::string musicKeyText(int key);           // the key, as a data block writes it: "0", "-6", "6"
std::string musicKeyButtonText(int key);     // as the key buttons write it: " 0", " 3", "-3"
std::string switchingTimeText(int seconds);  // seconds and "s"
std::string balanceText(int position);       // "LR 50%", "L 70%", "R 80%"
std::string effectRatioText(int position);   // "回声+混响", "混响 70%", "回声 80%"

} // namespace zeltra
