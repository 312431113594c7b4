/*
 * A test double for Dialogs: message boxes and input prompts are appended to public records, and
 * each call takes its answer from the front of a queue the test filled, falling back to Ok or an
 * empty string once that queue is empty.
 */
#pragma once

#include "toolkit/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace zeltra {

// Records every dialog and answers from queues the test fills (Ok, "" by default).
class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        std::string text;
        MsgButtons buttons;
        MsgIcon icon;
        std::string title;
        std::string detail;
    };
    std::vector<Shown> messages;
    std::deque<MsgAnswer> answers;
    std::deque<std::string> inputAnswers;
    std::deque<std::string> fileAnswers;
    struct Asked {
        std::string prompt, title, defaultAnswer;
    };
    std::vector<Asked> inputs;
    // Runs while a message box is "open", as the event loop of a real modal box would.
    std::function<void()> whileShown;

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title, const std::string& detail = {}) override
    {
        // Recorded before whileShown runs, so the hook already sees this box in messages; the
        // answer is taken afterwards, so the hook may still queue one.
        messages.push_back({text, buttons, icon, title, detail});
        if (whileShown) whileShown();
        if (answers.empty()) return MsgAnswer::Ok;
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override
    {
        inputs.push_back({prompt, title, defaultAnswer});
        return pop(inputAnswers);
    }
    // openFile and saveFile draw from the one fileAnswers queue and record nothing.
    std::string openFile(const std::string&, const std::string&) override { return pop(fileAnswers); }
    std::string saveFile(const std::string&, const std::string&) override { return pop(fileAnswers); }

private:
    static std::string pop(std::deque<std::string>& q)
    {
        // An empty queue gives "", which the Dialogs contract reads as a cancelled input or file
        // choice.
        if (q.empty()) return {};
        std::string s = q.front();
        q.pop_front();
        return s;
    }
};

} // namespace zeltra
