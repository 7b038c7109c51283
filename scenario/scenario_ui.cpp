/*
 * Answers message boxes and host dialogs from queues filled by a scenario, then hands each call on
 * to ScriptedUi. Message box answers wait lowercased in one queue and are turned into a 1-based
 * button number against the buttons of the box that actually appears. Dialog plans wait in a
 * second queue and must be met in order, by dialog name. A pick plan becomes the dialog's answer
 * through pickAnswer, which builds the rows the dialog offers, from the request itself or from the
 * database passed to attach, and records them as an Offer. Whatever is still queued at the end is
 * listed by unusedAnswers.
 */
#include "scenario/scenario_ui.h"

#include <charconv>

#include "host/app/choose_code.h"
#include "host/app/choose_code_list.h"
#include "host/app/item_choose.h"
#include "host/app/supcust_choose.h"
#include "host/ui/clock.h"
#include "scenario/tokens.h"

namespace scenario {

using host::ui::Buttons;

namespace {
// Button names of each kind of box, in button order.
std::vector<std::string> buttonNames(Buttons buttons) {
    // The order is the button numbering, so index + 1 is the button number: "cancel" on
    // YesNoCancel is index 2, button 3.
    switch (buttons) {
        case Buttons::OK:
            return {"ok"};
        case Buttons::OKCancel:
            return {"ok", "cancel"};
        case Buttons::YesNo:
            return {"yes", "no"};
        case Buttons::YesNoCancel:
            return {"yes", "no", "cancel"};
        case Buttons::RetryCancel:
            return {"retry", "cancel"};
        case Buttons::AbortRetryIgnore:
            return {"abort", "retry", "ignore"};
    }
    // An empty list matches no name, so buttonNumber then returns 0.
    return {};
}

// Returns 0 unless the whole text parses as an int: "2x" or "" gives 0. A leading minus parses, so
// "-1" gives -1, which callers reject through their > 0 tests.
int number(const std::string& text) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && p == text.data() + text.size() ? n : 0;
}
}  // namespace

// The pointers are only stored. pickAnswer refuses database-backed dialogs while sqlca_ is null,
// and a null clock means a fixed date.
void ScenarioUi::attach(host::db::Transaction* sqlca, const host::ui::Clock* clock) {
    sqlca_ = sqlca;
    clock_ = clock;
}

void ScenarioUi::queueDialog(std::string name, std::optional<host::Value> answer) {
    DialogPlan plan;
    plan.name = std::move(name);
    plan.answer = std::move(answer);
    dialogs_.push_back(std::move(plan));
}

void ScenarioUi::queuePick(std::string name, std::vector<std::string> picks) {
    DialogPlan plan;
    plan.name = std::move(name);
    plan.pick = true;
    plan.picks = std::move(picks);
    dialogs_.push_back(std::move(plan));
}

void ScenarioUi::queueAnswer(const std::string& answer) {
    // Lowercased once here, so reports show one form; button matching is case-insensitive either
    // way.
    answers_.push_back(lower(answer));
}

bool ScenarioUi::validAnswer(const std::string& answer) {
    static const char* names[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore"};
    for (const char* n : names)
        if (equalsNoCase(answer, n)) return true;
    // No upper bound here, because the button count is known only once the box appears;
    // buttonNumber checks it then.
    return number(answer) > 0;
}

int ScenarioUi::buttonNumber(const std::string& answer, Buttons buttons) {
    // A number must fit the box: "3" on OKCancel gives 0, "2" gives 2.
    if (int n = number(answer); n > 0) return n <= host::ui::buttonCount(buttons) ? n : 0;
    const std::vector<std::string> names = buttonNames(buttons);
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(names[i], answer)) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<std::string> ScenarioUi::unusedAnswers() const {
    std::vector<std::string> out;
    for (const std::string& a : answers_) out.push_back("message box answer " + a);
    for (const DialogPlan& d : dialogs_) {
        if (d.pick) {
            std::string picks;
            for (const std::string& p : d.picks) picks += " " + p;
            out.push_back("pick in " + d.name + (picks.empty() ? " (cancel)" : picks));
        } else {
            out.push_back("dialog answer \"" + (d.answer ? d.answer->toString() : std::string()) +
                          "\" for " + d.name);
        }
    }
    // The base class's own leftovers come last, after message box answers and dialog plans.
    for (std::string& a : ScriptedUi::unusedAnswers()) out.push_back(std::move(a));
    return out;
}

int ScenarioUi::messageBox(const host::ui::MessageBoxRequest& shape) {
    // With nothing queued, the base class answers the box as it would on its own.
    if (!answers_.empty()) {
        const std::string answer = answers_.front();
        // The answer is consumed before it is checked, so a wrong answer throws and is not tried
        // on a later box.
        answers_.pop_front();
        const int n = buttonNumber(answer, shape.buttons);
        if (n == 0)
            throw host::ui::ScriptError("answer '" + answer +
                                        "' is not a button of message box \"" + shape.text +
                                        "\" (" + host::ui::toString(shape.buttons) + ")");
        // The number is queued on the base class, and the base messageBox call below consumes it.
        answerMessageBox(n);
    }
    return ScriptedUi::messageBox(shape);
}

host::Value ScenarioUi::openDialog(const std::string& name, const host::ui::Message& param) {
    // With no plan queued, the base class handles the dialog alone.
    if (dialogs_.empty()) return ScriptedUi::openDialog(name, param);
    DialogPlan plan = std::move(dialogs_.front());
    // The plan is popped before the name check, so a mismatch throws with the plan already gone.
    dialogs_.pop_front();
    if (!equalsNoCase(plan.name, name))
        throw host::ui::ScriptError("dialog " + name + " opened where " + plan.name +
                                    " was expected");
    host::Value answer =
        plan.pick ? host::Value(pickAnswer(plan, param)) : plan.answer.value_or(host::Value());
    answerDialog(answer, name);
    return ScriptedUi::openDialog(name, param);
}

namespace {

// "#" alone or "#2a" is not a position and is matched as a key; "#0" is a position and rejected in
// pickedRows.
bool isPosition(const std::string& pick) {
    return pick.size() > 1 && pick[0] == '#' &&
           pick.find_first_not_of("0123456789", 1) == std::string::npos;
}

// The rows `picks` name among `rows`: "#N" by position, else by the value
// of column `key`.
std::vector<size_t> pickedRows(const std::vector<std::vector<host::Value>>& rows, size_t key,
                               const std::vector<std::string>& picks, const std::string& dialog) {
    std::vector<size_t> out;
    for (const std::string& pick : picks) {
        if (isPosition(pick)) {
            const size_t n = static_cast<size_t>(std::stoul(pick.substr(1)));
            // Positions are 1-based: "#1" picks index 0, and "#3" among two rows throws.
            if (n < 1 || n > rows.size())
                throw host::ui::ScriptError(dialog + " offers " + std::to_string(rows.size()) +
                                            " rows, no row " + pick);
            out.push_back(n - 1);
            continue;
        }
        size_t found = rows.size();
        // The first row whose key column text equals the pick exactly, case-sensitive, wins. Null
        // values and rows too short to have the key column never match.
        for (size_t r = 0; r < rows.size() && found == rows.size(); ++r)
            if (key < rows[r].size() && !rows[r][key].isNull() && rows[r][key].toString() == pick)
                found = r;
        if (found == rows.size()) throw host::ui::ScriptError(dialog + " offers no row " + pick);
        out.push_back(found);
    }
    return out;
}

host::Value text(const std::string& s) {
    return host::Value(s);
}

}  // namespace

std::string ScenarioUi::pickAnswer(const DialogPlan& plan, const host::ui::Message& param) {
    Offer offer;
    offer.dialog = plan.name;
    offer.title = param.stringParm;
    std::string answer;
    if (const auto* request = std::any_cast<host::app::ChooseCodeRequest>(&param.objectParm)) {
        const host::ui::Clock* clock = clock_;
        // Only the clock pointer is captured, not this. Without a clock, the list sees midnight on
        // 1970-01-01.
        host::app::ChooseCodeList list(*request, [clock] {
            return clock ? clock->now() : host::DateTime{host::Date{1970, 1, 1}, host::Time{}};
        });
        offer.title = request->title;
        // The key column defaults to 0 when no column name matches request->keyColumn; if several
        // match, the last one wins.
        size_t key = 0;
        for (size_t c = 0; c < list.columns().size(); ++c) {
            offer.headings.push_back(list.heading(c));
            if (equalsNoCase(list.columns()[c], request->keyColumn)) key = c;
        }
        for (size_t i = 0; i < list.shown().size(); ++i) offer.rows.push_back(list.row(i));
        // The offer is recorded before the picks are checked, so it is kept even when a pick then
        // throws.
        offers_.push_back(offer);
        if (plan.picks.size() > 1 && !request->multiple)
            throw host::ui::ScriptError(plan.name + " takes one row, not " +
                                        std::to_string(plan.picks.size()));
        answer = plan.picks.empty()
                     ? std::string()
                     : list.answer(pickedRows(offer.rows, key, plan.picks, plan.name));
    } else if (const auto* sup =
                   std::any_cast<host::app::SupcustChooseRequest>(&param.objectParm)) {
        if (!sqlca_) throw host::ui::ScriptError(plan.name + " has no database");
        const host::Result<std::vector<host::app::SupcustRow>> read =
            host::app::searchSupcust(*sqlca_, sup->flag, "");
        if (!read)
            throw host::ui::ScriptError(plan.name + " cannot read its list: " + read.message());
        const std::vector<host::app::SupcustRow>& found = *read;
        offer.title = sup->title;
        offer.headings = {"supcust_no", "sup_name", "sup_man", "sup_tel"};
        for (const auto& r : found)
            offer.rows.push_back(
                {text(r.supcust_no), text(r.sup_name), text(r.sup_man), text(r.sup_tel)});
        offers_.push_back(offer);
        // This list takes a single row, and it is matched by column 0, supcust_no.
        if (plan.picks.size() > 1) throw host::ui::ScriptError(plan.name + " takes one row");
        if (!plan.picks.empty())
            answer = host::app::supcustAnswer(
                found[pickedRows(offer.rows, 0, plan.picks, plan.name).front()]);
    } else if (const auto* target = std::any_cast<host::app::pub_s_dwobject>(&param.objectParm)) {
        if (!sqlca_) throw host::ui::ScriptError(plan.name + " has no database");
        // The operator finds each item by its code; only items in use (of
        // the sheet's supplier, when it has one) are offered.
        offer.headings = {"item_no", "item_subno", "item_name", "item_size",
                          "unit_no", "price",      "sale_price"};
        std::vector<std::string> codes;
        // Each pick is looked up by code on its own, so the offer holds only rows whose item_no
        // equals a pick, possibly several rows per code. A code with no such row throws.
        for (const std::string& pick : plan.picks) {
            bool found = false;
            const auto read = host::app::searchItems(*sqlca_, host::app::ItemSearchBy::Code, pick,
                                                     target->border);
            if (!read)
                throw host::ui::ScriptError(plan.name + " cannot read its list: " + read.message());
            for (const auto& r : *read) {
                if (r.item_no != pick) continue;
                offer.rows.push_back({text(r.item_no), text(r.item_subno), text(r.item_name),
                                      text(r.item_size), text(r.unit_no), host::Value(r.price),
                                      host::Value(r.sale_price)});
                found = true;
            }
            if (!found)
                throw host::ui::ScriptError(
                    plan.name + " offers no item " + pick +
                    (target->border.empty() ? "" : " of supplier " + target->border));
            codes.push_back(pick);
        }
        offers_.push_back(offer);
        // The codes go to addChosenItems in pick order, and its result string becomes the dialog's
        // answer.
        const host::Result<std::string> added = host::app::addChosenItems(*target, *sqlca_, codes);
        if (!added)
            throw host::ui::ScriptError(plan.name + " cannot read its items: " + added.message());
        answer = *added;
    } else {
        // Any other objectParm type offers nothing to pick from, so a pick plan for it throws.
        throw host::ui::ScriptError("rows cannot be picked in " + plan.name +
                                    ": it offers no rows");
    }
    return answer;
}

}  // namespace scenario
