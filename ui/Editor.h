#pragma once

#include "form/Form1.h"
#include "link/TransactionEngine.h"
#include "params/BlockLoader.h"
#include "params/SlotsAndModes.h"
#include "ui/Handlers.h"
#include "ui/PanelLock.h"
#include "ui/Startup.h"
#include "widgets/EqGroups.h"

#include <functional>

namespace zeltra {

// The editor without its windows: the form, the link, and the behaviour bound to the
// controls. The GUI, the tests and the command-line tool each drive one of these.
class Editor {
public:
    explicit Editor(Platform platform);

    Form1 form;
    TransactionEngine link;
    EqGroups eqGroups;
    BlockLoader loader;
    SlotsAndModes memory; // slots and modes ("slots" is a macro where Qt is included)
    Handlers handlers;
    PanelLock panelLock;

    // The start-up order; the EQ groups get their bands unless steps says otherwise.
    void startUp(StartupSteps steps = {});
    // Every close request (exit button, menu, close box) ends here; true when the window may close.
    bool closeRequested();
    // Set by the window: asks it to close (the exit button and menu item do only that).
    std::function<void()> requestClose;
};

} // namespace zeltra
