#pragma once

// One editor on virtual time for every run of a fuzzer. Building an editor and its start-up
// cost far more than a run (the start-up redraws every EQ graph once per band), so the rig is
// built once and put back before each run: the link's fields, menus and view, the port, the
// dialogs and every value the catalogue and the band sliders hold. What is not put back is
// what no reader of the link or of the values looks at (the EQ graphs' curves are redrawn from
// the band sliders, and enabled and visible states of the controls steer no transaction).

#include "form/Form1.h"
#include "params/Catalogue.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <string>
#include <vector>

namespace zeltra::fuzzing {

class EditorRig {
public:
    EditorRig()
    {
        editor.startUp(); // scans the ports: COM1 opens, the link is offline
        for (const Parameter& p : parameters()) saved_.push_back(save(p));
        for (const EqGroup& g : eqGroups())
            for (const ucSlider& band : g.bands(f)) bands_.push_back({band.F(), band.db(), band.Q()});
    }
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // The state start-up left, with COM1 open and the link offline. Called after each run
    // rather than before: what the run allocated is freed within it, as libFuzzer's leak
    // check expects.
    void reset()
    {
        f.Timer1.setEnabled(false);
        f.Timer2.setEnabled(false);
        f.Timer3.setEnabled(false);
        f.Timer4.setEnabled(false);
        port.close(); // drops what was still on the way
        clock.processPendingEvents();
        port.writes.clear();
        port.openAttempts.clear();
        port.peer = nullptr;
        port.open();
        dialogs.messages.clear();
        dialogs.inputs.clear();
        dialogs.answers.clear();
        dialogs.inputAnswers.clear();
        dialogs.fileAnswers.clear();

        f.PendingCommand = f.CommandArg = f.CommandIndex = f.LoadBlock = f.RecallGroup = f.RecallMode = 0;
        f.PollCount = f.SendCount = 0;
        f.RxHex.clear();
        f.TxFrame.clear();
        f.EqSendEnabled = false;
        f.ConnectLoad = false;
        f.LockFlags = {};
        f.SlotText.clear();
        f.Label8.setCaption("脱 机 状 态");
        f.Label8.setColor(colors::Red);
        f.Label9.setCaption("");
        f.Label9.setVisible(false);
        f.XTab1.setVisible(true);
        f.mnulianji.setEnabled(true);
        f.mnutuoji.setEnabled(false);
        f.Frame4.setVisible(false);
        for (OptionButton& option : f.mOption) option.setSelected(false);

        for (std::size_t i = 0; i < saved_.size(); ++i) restore(parameters()[i], saved_[i]);
        std::size_t i = 0;
        for (const EqGroup& g : eqGroups())
            for (ucSlider& band : g.bands(f)) {
                const Band& b = bands_[i++];
                if (band.F() != b.f || band.db() != b.db || band.Q() != b.q) band.setVal(b.f, b.db, b.q);
            }
    }

    // As a finished connect leaves the link.
    void goOnline()
    {
        f.mnulianji.setEnabled(false);
        f.mnutuoji.setEnabled(true);
        f.EqSendEnabled = true;
    }

    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& f = editor.form;

private:
    struct Saved {
        int value = 0, min = 0, max = 0;
        std::string text, caption;
        int selected = -1;
        bool checked = false;
    };
    struct Band {
        double f, db, q;
    };

    Saved save(const Parameter& p) const
    {
        Saved s;
        if (p.slider) {
            const Slider& slider = p.slider(f);
            s.value = slider.value();
            s.min = slider.min();
            s.max = slider.max();
        }
        if (p.text) s.text = p.text(f).text();
        if (p.button) s.caption = p.button(f).caption();
        if (p.list) s.selected = p.list(f).selectedIndex();
        if (p.check) s.checked = p.check(f).checked();
        return s;
    }

    void restore(const Parameter& p, const Saved& s)
    {
        if (p.slider) {
            Slider& slider = p.slider(f);
            slider.setMin(s.min);
            slider.setMax(s.max);
            slider.setValue(s.value);
        }
        if (p.text) p.text(f).setText(s.text);
        if (p.button) p.button(f).setCaption(s.caption);
        if (p.list) p.list(f).setSelectedIndex(s.selected);
        if (p.check) p.check(f).setChecked(s.checked);
    }

    std::vector<Saved> saved_;
    std::vector<Band> bands_;
};

} // namespace zeltra::fuzzing
