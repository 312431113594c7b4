#pragma once

class QStyle;

namespace zeltra::qt {

// The look the window takes at the end of start-up: Fusion, with the menu bar reachable
// from the keyboard as desktop users expect (Alt alone marks the first menu, the arrow keys
// move on and Enter or Down opens it), which Fusion leaves off, the arrow keys stopping on
// disabled menu items as well, and with the focused control always marked.
QStyle* createWindowStyle();

} // namespace zeltra::qt
