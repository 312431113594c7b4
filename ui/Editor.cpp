#include "ui/Editor.h"

#include "link/PortSetup.h"

namespace zeltra {

Editor::Editor(Platform platform)
    : form(platform), link(form), eqGroups(form), loader(form), memory(form), handlers(form), panelLock(form)
{
    link.hooks().decodeBlock = [this](int block, const std::string& rx) { loader.decode(block, rx); };
    link.hooks().slotStored = [this] { memory.slotStored(); };

    form.Combo1.onClick = [this] { choosePort(form); };
    const auto askToClose = [this] {
        if (requestClose) requestClose();
    };
    form.Command10.onClick = askToClose;
    form.mnuexit.onClick = askToClose;
}

void Editor::startUp(StartupSteps steps)
{
    if (!steps.initEqGroups) steps.initEqGroups = [this] { eqGroups.initialise(); };
    zeltra::startUp(form, steps);
}

bool Editor::closeRequested() { return confirmExit(form); }

} // namespace zeltra
