/*
 * Splits the text at commas, trims spaces from each field and checks the four fields in order,
 * returning nullopt at the first one that does not fit.
 */
#include "toolkit/LineSettings.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace zeltra {

std::optional<LineSettings> LineSettings::parse(const std::string& text)
{
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, ',');) {
        const auto first = field.find_first_not_of(' ');
        const auto last = field.find_last_not_of(' ');
        fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
    }
    // Both checks are needed: getline yields no empty field after a trailing comma, so
    // "9600,n,8,1," gives four fields with four commas and is refused.
    if (fields.size() != 4 || std::count(text.begin(), text.end(), ',') != 3) return {};

    LineSettings s;
    const std::string& baud = fields[0];
    // At most nine digits keeps stoi within int range; "0" or "000" passes here and is refused
    // just below.
    if (baud.empty() || baud.size() > 9 || baud.find_first_not_of("0123456789") != std::string::npos) return {};
    s.baud = std::stoi(baud);
    if (s.baud <= 0) return {};

    if (fields[1].size() != 1) return {};
    switch (fields[1][0]) {
    case 'n': case 'N': s.parity = Parity::None; break;
    case 'e': case 'E': s.parity = Parity::Even; break;
    case 'o': case 'O': s.parity = Parity::Odd; break;
    case 'm': case 'M': s.parity = Parity::Mark; break;
    case 's': case 'S': s.parity = Parity::Space; break;
    default: return {};
    }

    if (fields[2].size() != 1 || fields[2][0] < '5' || fields[2][0] > '8') return {};
    s.dataBits = fields[2][0] - '0';

    if (fields[3] == "1") s.stopBits = StopBits::One;
    else if (fields[3] == "1.5") s.stopBits = StopBits::OneAndHalf;
    else if (fields[3] == "2") s.stopBits = StopBits::Two;
    else return {};
    return s;
}

} // namespace zeltra
