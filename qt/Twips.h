#pragma once

#include <QtGlobal>

namespace zeltra::qt {

// The window was laid out in twips: 15 to a pixel at 96 dots per inch.
inline constexpr int TwipsPerPixel = 15;

// Twips to whole pixels, to the nearest (every position and size is 0 or more).
constexpr int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }
inline int px(double twips) { return qRound(twips / TwipsPerPixel); }

} // namespace zeltra::qt
