#pragma once

#include "toolkit/Controls.h"

namespace zeltra {

// The splash window shown while the window initialises its EQ graphs.
struct Form2 : Control {
    Label text{"请稍后,正在初始化界面......"};
};

} // namespace zeltra
