// Choice dialogs answered by picking rows from what they offer, and
// expectations on the rows and title they offered.

#include "scenario/execution.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"
#include "scenario/values.h"

namespace scenario {

namespace {
// The most recent choice dialog answered through a queued 'pick'. The step fails when no dialog
// has been answered that way yet.
const ScenarioUi::Offer& lastOffer(const Execution& x) {
    const auto& offers = x.env().ui().offers();
    if (offers.empty()) throw StepFailure{"no choice dialog was answered with 'pick'"};
    return offers.back();
}
}  // namespace

void cmdPick(Execution& x, const Step& step) {
    std::vector<std::string> picks;
    // The first word names the dialog. Each later word, such as "#2" or a key, is kept as a
    // separate pick in its order.
    for (size_t i = 1; i < step.argCount(); ++i) picks.push_back(step.arg(i));
    x.env().ui().queuePick(step.arg(0), std::move(picks));
}

void cmdExpectChoices(Execution& x, const Step& step) {
    const ScenarioUi::Offer& offer = lastOffer(x);
    const std::vector<ExpectedRow> expected = expectedRows(step);
    std::vector<std::vector<host::Value>> actual;
    // The actual rows start with a row of "heading" followed by the offered headings, then the
    // offered rows. The expected block therefore begins with heading|a|b. An empty report from
    // compareRows means every row matched.
    std::vector<host::Value> heading{host::Value(std::string("heading"))};
    for (const auto& h : offer.headings) heading.emplace_back(h);
    actual.push_back(std::move(heading));
    for (const auto& row : offer.rows) actual.push_back(row);
    const std::string report = compareRows(actual, expected, offer.dialog);
    if (!report.empty()) throw StepFailure{report};
}

void cmdExpectChoicesTitle(Execution& x, const Step& step) {
    const ScenarioUi::Offer& offer = lastOffer(x);
    const std::string expected = step.rest(0);
    // The title must match exactly, including case and spaces.
    if (offer.title != expected)
        throw StepFailure{"the title of " + offer.dialog + " differs\n  expected: \"" + expected +
                          "\"\n  actual:   \"" + offer.title + "\""};
}

}  // namespace scenario
