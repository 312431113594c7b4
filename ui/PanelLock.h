#pragma once

namespace zeltra {

class Form1;

// The hidden lock panel: shown by a key chord, its OK applies and sends the five lock flags.
class PanelLock {
public:
    explicit PanelLock(Form1& form);
    PanelLock(const PanelLock&) = delete;
    PanelLock& operator=(const PanelLock&) = delete;

private:
    Form1& f_;
};

} // namespace zeltra
