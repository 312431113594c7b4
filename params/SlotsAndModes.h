#pragma once

namespace zeltra {

class Form1;

// Storing the settings into a memory slot, and recalling user modes and preset effects.
class SlotsAndModes {
public:
    explicit SlotsAndModes(Form1& form);
    SlotsAndModes(const SlotsAndModes&) = delete;
    SlotsAndModes& operator=(const SlotsAndModes&) = delete;

    // The slot frame was acknowledged.
    void slotStored();

private:
    Form1& f_;
};

} // namespace zeltra
