/*
 * Builds the editor by constructing every component over the one form. It then wires the link's
 * hooks to them: received blocks go to the loader, stored slots go to memory, and bulk download
 * steps go to the bulk-frame functions. Finally it binds the preset, port and exit controls.
 */
#include "ui/Editor.h"

#include "link/PortSetup.h"
#include "presets/BulkDownload.h"
#include "presets/BulkFrame.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"

namespace zeltra {

Editor::Editor(Platform platform)
    : form(platform), link(form), eqGroups(form), loader(form), memory(form), handlers(form), panelLock(form)
{
    link.hooks().decodeBlock = [this](int block, const std::string& rx) { loader.decode(block, rx); };
    link.hooks().slotStored = [this] { memory.slotStored(); };
    link.hooks().bulkFrame = [this] { return buildBulkFrame(form); };
    link.hooks().downloadDone = [this] { bulkDownloadAcknowledged(form); };
    link.hooks().downloadEnded = [this] { bulkDownloadEnded(form); };
    form.Command7.onClick = [this] { savePresetClick(form); };
    form.Command9.onClick = [this] { loadPresetClick(form); };

    form.Combo1.onClick = [this] { choosePort(form); };
    // The exit button and the menu item only ask the window to close; if no window has set
    // requestClose, clicking them does nothing.
    const auto askToClose = [this] {
        if (requestClose) requestClose();
    };
    form.Command10.onClick = askToClose;
    form.mnuexit.onClick = askToClose;
}

void Editor::startUp(StartupSteps steps)
{
    // A step the caller supplies is kept; only an empty step gets the default band set-up.
    if (!steps.initEqGroups) steps.initEqGroups = [this] { eqGroups.initialise(); };
    zeltra::startUp(form, steps);
}

bool Editor::closeRequested() { return confirmExit(form); }

} // namespace zeltra
