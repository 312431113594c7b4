#pragma once

#include <functional>

namespace zeltra {

class Form1;

// What start-up needs from the layers it does not own.
struct StartupSteps {
    std::function<void()> initEqGroups; // fills the EQ graphs and band sliders
    std::function<void()> applySkin;    // restyles the window; nothing depends on it
};

// The window's start-up, in its fixed order: splash, EQ groups, splash closed, port scan,
// skin. The link starts offline.
void startUp(Form1& form, const StartupSteps& steps);

} // namespace zeltra
