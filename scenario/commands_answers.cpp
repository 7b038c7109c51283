// Answers queued for what the windows will ask: message boxes, host
// dialogs, response windows, file dialogs and pop-up menus.

#include "scenario/execution.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"

namespace scenario {

void cmdAnswer(Execution& x, const Step& step) {
    if (!ScenarioUi::validAnswer(step.arg(0)))
        throw StepFailure{"'" + step.arg(0) +
                          "' is no answer: use ok, cancel, yes, no, retry, abort, ignore or a "
                          "button number"};
    x.env().ui().queueAnswer(step.arg(0));
}

void cmdDialog(Execution& x, const Step& step) {
    // Without an answer the operator cancels the dialog.
    std::optional<host::Value> answer;
    if (step.argCount() >= 2) answer = host::Value(step.rest(1));
    x.env().ui().queueDialog(step.arg(0), answer);
}

void cmdResponse(Execution& x, const Step& step) {
    x.env().ui().answerResponse(step.argCount() ? host::Value(step.rest(0)) : host::Value());
}

void cmdFile(Execution& x, const Step& step) {
    if (step.argCount() == 1 && !step.argQuoted(0) && equalsNoCase(step.arg(0), "cancel"))
        x.env().ui().answerFileName(std::nullopt);
    else
        x.env().ui().answerFileName(confinedPath(x, step, step.rest(0)));
}

void cmdPopup(Execution& x, const Step& step) {
    x.env().ui().answerPopup(static_cast<int>(parseNumber(step.arg(0), "the menu item")));
}

void cmdAllowDefault(Execution& x, const Step&) {
    x.env().ui().allowDefaultAnswers(true);
}

}  // namespace scenario
