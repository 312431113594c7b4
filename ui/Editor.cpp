#include "ui/Editor.h"

#include "link/PortSetup.h"

namespace zeltra {

Editor::Editor(Platform platform) : form(platform), link(form)
{
    form.Combo1.onClick = [this] { choosePort(form); };
    const auto askToClose = [this] {
        if (requestClose) requestClose();
    };
    form.Command10.onClick = askToClose;
    form.mnuexit.onClick = askToClose;
}

void Editor::startUp(const StartupSteps& steps) { zeltra::startUp(form, steps); }

bool Editor::closeRequested() { return confirmExit(form); }

} // namespace zeltra
