#include "stockcheck/repeated_items.h"

#include <algorithm>
#include <optional>

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/ic_w_check_inputqty.h"
#include "stockcheck/item_check.h"
#include "stockcheck/line_texts.h"

namespace stockcheck {

using host::Decimal;
using host::Value;

namespace {

const char* questionFor(const ic_w_check_form& w, RepeatPath path) {
    if (path != RepeatPath::ItemCode) return line_text::kRepeatSubnoNameQuestion;
    return w.ib_pdj_import ? line_text::kRepeatImportQuestion : line_text::kRepeatCodeQuestion;
}

// memo read as a number; null, empty or not a number gives 0.
Decimal memoQuantity(const Value& memo) {
    if (memo.isNull()) return Decimal();
    return Decimal::parse(memo.toString()).value_or(Decimal());
}

}  // namespace

long findRepeatLine(ic_w_check_form& w, long currow, const std::string& itemNo) {
    if (!w.dw_2.hasGrid()) return 0;
    auto& lines = w.dw_2.grid();
    const long last = lines.rowCount();
    const std::string expression = "item_no = " + host::expr::quoteLiteral(itemNo);
    long found = 0;
    const long above = std::min(currow - 1, last);
    if (above >= 1) found = lines.find(expression, 1, above);
    if (found <= 0 && currow >= 0 && currow < last)
        found = lines.find(expression, currow + 1, last);
    return found > 0 ? found : 0;
}

LookupAnswer applyRepeatRule(ic_w_check_form& w, long currow, long repeatRow,
                             const std::string& entered, RepeatPath path,
                             const std::string& checkFlag) {
    if (w.is_sumqty != "GOTO" && w.is_sumqty != "ADD") {
        const int answer = w.messageBox(questionFor(w, path), host::ui::Icon::Question,
                                        host::ui::Buttons::YesNo, 2);
        w.is_sumqty = answer == 2 ? "GOTO" : "ADD";
    }

    if (w.is_sumqty == "GOTO") {
        w.messageBox(
            line_text::repeatRefused(entered, repeatRow, path == RepeatPath::ChosenFromList));
        w.post("uo_posttab");
        return LookupAnswer::None;
    }

    auto& lines = w.dw_2.grid();
    const Decimal counted = w.gfunc().pub_f_dec2dec(lines.getItem(repeatRow, "real_qty"));
    const Decimal recounted = memoQuantity(lines.getItem(repeatRow, "memo"));

    std::optional<Decimal> added;
    if (path == RepeatPath::ItemCode && w.ib_pdj_import) {
        added = w.il_check_qty;
    } else {
        added = askAddedQuantity(w);
    }
    if (!added) {
        w.post("uo_posttab");
        return LookupAnswer::None;
    }

    if (checkFlag == "1") {
        lines.setItem(repeatRow, "memo", Value((recounted + *added).toString(2)));
    } else {
        lines.setItem(repeatRow, "real_qty", Value(counted + *added));
    }
    if (currow >= 1 && currow <= lines.rowCount())
        lines.setItem(currow, "item_no", Value(std::string()));
    w.post("uo_posttab");
    return LookupAnswer::None;
}

}  // namespace stockcheck
