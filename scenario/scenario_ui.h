#pragma once
// The UI port of a scenario: a ScriptedUi whose message box answers may be
// given by button name ("yes", "cancel") and are matched to the buttons of
// the box that actually appears.

#include <deque>
#include <string>
#include <vector>

#include "host/ui/scripted_ui.h"

namespace scenario {

class ScenarioUi : public host::ui::ScriptedUi {
public:
    // Queues the answer to the next message box: a button name (ok, cancel,
    // yes, no, retry, abort, ignore) or a 1-based button number.
    void queueAnswer(std::string answer);
    // True when `answer` is a button name or a positive number.
    static bool validAnswer(const std::string& answer);
    // The button number `answer` stands for on a box with `buttons`; 0 when
    // the box has no such button.
    static int buttonNumber(const std::string& answer, host::ui::Buttons buttons);

    // Queued answers never asked for (message boxes first).
    std::vector<std::string> unusedAnswers() const;

    int messageBox(const host::ui::MessageBoxRequest& shape) override;

private:
    std::deque<std::string> answers_;
};

}  // namespace scenario
