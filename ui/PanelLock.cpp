#include "ui/PanelLock.h"

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Codecs.h"
#include "params/LockGroups.h"

namespace zeltra {

namespace {
constexpr int LockCode = 76;
} // namespace

PanelLock::PanelLock(Form1& form) : f_(form)
{
    f_.Command25.onClick = [this] { okClick(); };
}

void PanelLock::showPanel()
{
    f_.Frame6.setVisible(true);
    f_.Frame6.bringToFront();
}

// The order matters: the echo and reverb EQ belong to both the EQ group and the effect group,
// and the effect group, applied last, decides for them.
void PanelLock::okClick()
{
    for (std::size_t g = 0; g < f_.Check2.size(); ++g) {
        const bool locked = f_.Check2[g].checked();
        f_.LockFlags[g] = encodeSwitch(locked);
        setLockGroupEnabled(f_, static_cast<int>(g), !locked);
    }

    f_.Frame6.setVisible(false);
    startTransaction(f_, LockCode);
}

} // namespace zeltra
