#include "scenario/scenario_ui.h"

#include <charconv>

#include "scenario/tokens.h"

namespace scenario {

using host::ui::Buttons;

namespace {
// Button names of each kind of box, in button order.
std::vector<std::string> buttonNames(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK: return {"ok"};
        case Buttons::OKCancel: return {"ok", "cancel"};
        case Buttons::YesNo: return {"yes", "no"};
        case Buttons::YesNoCancel: return {"yes", "no", "cancel"};
        case Buttons::RetryCancel: return {"retry", "cancel"};
        case Buttons::AbortRetryIgnore: return {"abort", "retry", "ignore"};
    }
    return {};
}

int number(const std::string& text) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && p == text.data() + text.size() ? n : 0;
}
}  // namespace

void ScenarioUi::queueAnswer(std::string answer) { answers_.push_back(lower(answer)); }

bool ScenarioUi::validAnswer(const std::string& answer) {
    static const char* names[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore"};
    for (const char* n : names)
        if (equalsNoCase(answer, n)) return true;
    return number(answer) > 0;
}

int ScenarioUi::buttonNumber(const std::string& answer, Buttons buttons) {
    if (int n = number(answer); n > 0) return n <= host::ui::buttonCount(buttons) ? n : 0;
    const std::vector<std::string> names = buttonNames(buttons);
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(names[i], answer)) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<std::string> ScenarioUi::unusedAnswers() const {
    std::vector<std::string> out;
    for (const std::string& a : answers_) out.push_back("message box answer " + a);
    for (std::string& a : ScriptedUi::unusedAnswers()) out.push_back(std::move(a));
    return out;
}

int ScenarioUi::messageBox(const host::ui::MessageBoxRequest& shape) {
    if (!answers_.empty()) {
        const std::string answer = answers_.front();
        answers_.pop_front();
        const int n = buttonNumber(answer, shape.buttons);
        if (n == 0)
            throw host::ui::ScriptError("answer '" + answer + "' is not a button of message box \"" + shape.text +
                                        "\" (" + host::ui::toString(shape.buttons) + ")");
        answerMessageBox(n);
    }
    return ScriptedUi::messageBox(shape);
}

}  // namespace scenario
