#pragma once

#include "form/Form1.h"
#include "link/TransactionEngine.h"
#include "ui/Startup.h"

#include <functional>

namespace zeltra {

// The editor without its windows: the form, the link, and the handlers bound to the
// controls. The GUI, the tests and the command-line tool each drive one of these.
class Editor {
public:
    explicit Editor(Platform platform);

    Form1 form;
    TransactionEngine link;

    void startUp(const StartupSteps& steps = {});
    // Every close request (exit button, menu, close box) ends here; true when the window may close.
    bool closeRequested();
    // Set by the window: asks it to close (the exit button and menu item do only that).
    std::function<void()> requestClose;
};

} // namespace zeltra
