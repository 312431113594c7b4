#include "params/SlotsAndModes.h"

#include "form/Form1.h"

namespace zeltra {

SlotsAndModes::SlotsAndModes(Form1& form) : f_(form) {}

void SlotsAndModes::slotStored() {}

} // namespace zeltra
