#include "ui/PanelLock.h"

#include "form/Form1.h"

namespace zeltra {

PanelLock::PanelLock(Form1& form) : f_(form) {}

} // namespace zeltra
