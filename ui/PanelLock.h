#pragma once

namespace zeltra {

class Form1;

// The hidden lock panel `Frame6`: five boxes, one per group of the processor's own front-panel
// controls. Its OK (`Command25`) locks or frees the groups on the processor and disables or
// enables the editor's matching controls with them.
class PanelLock {
public:
    explicit PanelLock(Form1& form);
    PanelLock(const PanelLock&) = delete;
    PanelLock& operator=(const PanelLock&) = delete;

    // What the window's key chord does: shows the panel in front of the pages. Pressed again
    // while the panel is open it only brings it to the front.
    void showPanel();

private:
    void okClick();

    Form1& f_;
};

} // namespace zeltra
