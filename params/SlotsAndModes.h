#pragma once

#include <string_view>

namespace zeltra {

class Form1;

// Storing the settings into a memory slot, and recalling user modes and preset effects.
// Binds Command8 (slot save), Command18 and Command19 (effect-mode panel) and mOption(0..15).
class SlotsAndModes {
public:
    explicit SlotsAndModes(Form1& form);
    SlotsAndModes(const SlotsAndModes&) = delete;
    SlotsAndModes& operator=(const SlotsAndModes&) = delete;

    // The slot frame was acknowledged.
    void slotStored();

    // The event handlers, as the bindings run them.
    void saveClick();
    void showModes();
    void hideModes();
    // Recalls mode index + 1: 1..8 the user slots, 9..16 the preset effects.
    void modeClick(int index);

private:
    Form1& f_;
};

// Whether an answer to the slot question names a slot the frame can carry: Val of it, rounded
// to the nearest, must lie in 1..8, and the number itself must not be above 8.
bool validSlot(double n);
// What the slot question answers when validSlot says no.
inline constexpr std::string_view InvalidSlotMessage = "对不起,你要保存的位置无效";

} // namespace zeltra
