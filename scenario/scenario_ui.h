#pragma once
// The UI port of a scenario: a ScriptedUi whose message box answers may be
// given by button name ("yes", "cancel") and are matched to the buttons of
// the box that actually appears, and whose choice dialogs can be answered
// by picking rows from what they offer, as the operator does: the generic
// choice (pub_w_choose_code), the supplier / customer choice
// (pub_w_choose_supcust) and the item choice (bi_w_item_choose), which adds
// the picked items to its grid. What each choice dialog offered is kept.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/scripted_ui.h"

namespace host::db {
class Transaction;
}
namespace host::ui {
class Clock;
}

namespace scenario {

class ScenarioUi : public host::ui::ScriptedUi {
  public:
    // The database and clock the choice dialogs read.
    void attach(host::db::Transaction* sqlca, const host::ui::Clock* clock);

    // Queues the answer to the next message box: a button name (ok, cancel,
    // yes, no, retry, abort, ignore) or a 1-based button number.
    void queueAnswer(const std::string& answer);
    // True when `answer` is a button name or a positive number.
    static bool validAnswer(const std::string& answer);
    // The button number `answer` stands for on a box with `buttons`; 0 when
    // the box has no such button.
    static int buttonNumber(const std::string& answer, host::ui::Buttons buttons);

    // Queues the answer of the next host dialog, which must be `name`:
    // `answer` as it is (nullopt: cancelled).
    void queueDialog(std::string name, std::optional<host::Value> answer);
    // Queues picks in the next host dialog `name`: rows by position ("#2")
    // or by key; none: the operator looks and cancels.
    void queuePick(std::string name, std::vector<std::string> picks);

    // What a choice dialog offered.
    struct Offer {
        std::string dialog;
        std::string title;
        std::vector<std::string> headings;
        std::vector<std::vector<host::Value>> rows;
    };
    [[nodiscard]] const std::vector<Offer>& offers() const { return offers_; }

    // Queued answers never asked for (message boxes first).
    [[nodiscard]] std::vector<std::string> unusedAnswers() const;

    int messageBox(const host::ui::MessageBoxRequest& shape) override;
    host::Value openDialog(const std::string& name, const host::ui::Message& param) override;

  private:
    struct DialogPlan {
        std::string name;
        bool pick = false;
        std::optional<host::Value> answer;  // plain answers
        std::vector<std::string> picks;
    };
    std::string pickAnswer(const DialogPlan& plan, const host::ui::Message& param);

    std::deque<std::string> answers_;
    std::deque<DialogPlan> dialogs_;
    std::vector<Offer> offers_;
    host::db::Transaction* sqlca_ = nullptr;
    const host::ui::Clock* clock_ = nullptr;
};

}  // namespace scenario
