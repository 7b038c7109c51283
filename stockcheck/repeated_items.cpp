/*
 * Finds the line that already holds an item and applies the window's repeat choice to it.
 * findRepeatLine searches the grid by expression, first above the current line and then below it.
 * applyRepeatRule asks for the choice when none is set, then refuses the entry or adds a quantity
 * to the repeat line. On every path it posts uo_posttab, so the cursor returns only after the
 * current event.
 */
#include "stockcheck/repeated_items.h"

#include <algorithm>
#include <optional>

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/ui/window.h"
#include "stockcheck/ic_w_check_inputqty.h"
#include "stockcheck/line_texts.h"

namespace stockcheck {

using host::Decimal;
using host::Value;

namespace {

// The import question fits only the item-code path while a collector import runs; every other path
// shares one question.
const char* questionFor(const RepeatPolicy& policy, RepeatPath path) {
    if (path != RepeatPath::ItemCode) return line_text::kRepeatSubnoNameQuestion;
    return policy.importing ? line_text::kRepeatImportQuestion : line_text::kRepeatCodeQuestion;
}

// memo read as a number; null, empty or not a number gives 0.
Decimal memoQuantity(const Value& memo) {
    if (memo.isNull()) return Decimal();
    return Decimal::parse(memo.toString()).value_or(Decimal());
}

}  // namespace

long findRepeatLine(host::dataview::ResultGrid& lines, long currow, const std::string& itemNo) {
    const long last = lines.rowCount();
    const std::string expression = "item_no = " + host::expr::quoteLiteral(itemNo);
    long found = 0;
    // Example: currow 5 on 8 lines searches 1..4, then 6..8; currow 10 clamps to 1..8 and skips
    // the search below.
    const long above = std::min(currow - 1, last);
    if (above >= 1) found = lines.find(expression, 1, above);
    if (found <= 0 && currow >= 0 && currow < last)
        found = lines.find(expression, currow + 1, last);
    return found > 0 ? found : 0;
}

void applyRepeatRule(host::ui::Window& w, host::dataview::ResultGrid& lines, RepeatPolicy policy,
                     const RepeatCase& repeat) {
    // The policy is a copy, but choice refers to the window's is_sumqty, so the answer set here
    // lasts beyond this call; button 2 (No, also the default) means GOTO.
    if (policy.choice != "GOTO" && policy.choice != "ADD") {
        const int answer = w.messageBox(questionFor(policy, repeat.path), host::ui::Icon::Question,
                                        host::ui::Buttons::YesNo, 2);
        policy.choice = answer == 2 ? "GOTO" : "ADD";
    }

    if (policy.choice == "GOTO") {
        w.messageBox(line_text::repeatRefused(repeat.entered, repeat.repeatRow,
                                              repeat.path == RepeatPath::ChosenFromList));
        w.post("uo_posttab");
        return;
    }

    const Decimal counted = host::services::dec2dec(lines.getItem(repeat.repeatRow, "real_qty"));
    const Decimal recounted = memoQuantity(lines.getItem(repeat.repeatRow, "memo"));

    std::optional<Decimal> added;
    // Only an imported item code takes the collector's quantity unasked; any other repeat asks,
    // and no quantity leaves both lines unchanged.
    if (repeat.path == RepeatPath::ItemCode && policy.importing) {
        added = policy.importedQty;
    } else {
        added = askAddedQuantity(w);
    }
    if (!added) {
        w.post("uo_posttab");
        return;
    }

    // Re-check sheets add to memo as text with two places, e.g. memo "3" plus 2 gives "5.00"; a
    // memo that is not a number counts as 0.
    if (repeat.checkFlag == "1") {
        lines.setItem(repeat.repeatRow, "memo", Value((recounted + *added).toString(2)));
    } else {
        lines.setItem(repeat.repeatRow, "real_qty", Value(counted + *added));
    }
    // Emptying the current line's code keeps the item on a single line.
    if (repeat.currow >= 1 && repeat.currow <= lines.rowCount())
        lines.setItem(repeat.currow, "item_no", Value(std::string()));
    w.post("uo_posttab");
}

}  // namespace stockcheck
