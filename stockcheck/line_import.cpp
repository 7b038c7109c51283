// Scanned and imported count lines: one collector code at a time onto the
// line grid, and the fold of an imported block into the earlier lines.

#include "stockcheck/line_import.h"

#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/line_texts.h"

namespace stockcheck {

using host::Decimal;
using host::Value;

namespace {

std::string str(const Value& v) {
    return host::app::str2str(v);
}

// Null stays null only when both are; a count is never lost to a null on the
// other line.
Value addCounts(const Value& a, const Value& b) {
    if (a.isNull() && b.isNull()) return Value();
    const Decimal x = a.isNull() ? Decimal() : a.toDecimal().value_or(Decimal());
    const Decimal y = b.isNull() ? Decimal() : b.toDecimal().value_or(Decimal());
    return Value(x + y);
}

}  // namespace

void ic_w_check_form::ue_update_detail() {
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kApprove, false);
    if (!dw_2.hasGrid()) return;

    dw_1.acceptText();
    std::string checkFlag;
    const long header = dw_1.row();
    if (dw_1.hasGrid() && header >= 1) checkFlag = str(dw_1.grid().getItem(header, "check_flag"));

    auto& g = dw_2.grid();
    long target = g.rowCount();
    if (target >= 1) {
        is_itemno = str(g.getItem(target, "item_no"));
        if (!is_itemno.empty()) target = g.insertRow(0);
    } else {
        target = g.insertRow(0);
    }
    if (target < 1) return;
    dw_2.scrollToRow(target);

    ib_pdj_import = true;
    CheckItem item;
    LookupAnswer answer = LookupAnswer::NothingToDo;
    try {
        answer = checkItem(target, "item_no", is_import_itemno, item);
    } catch (...) {
        ib_pdj_import = false;
        throw;
    }
    if (answer == LookupAnswer::Found && target <= g.rowCount()) {
        is_itemno = item.item_no;
        is_subitemno = item.item_subno;
        is_itemname = item.item_name;
        is_itemunit = item.unit_no;
        is_itemsize = item.item_size;
        fillCountLine(g, target, item);
        if (checkFlag == "1") {
            g.setItem(target, "memo", Value(il_check_qty.toString(2)));
        } else {
            g.setItem(target, "real_qty", Value(il_check_qty));
        }
    }
    ib_pdj_import = false;
}

int ic_w_check_form::wf_import_detail_tot(long al_beginrow, long al_endrow) {
    if (!(al_beginrow >= 1 && al_endrow > al_beginrow) || !dw_2.hasGrid()) return 0;
    messageBox(line_text::kImportAddsUp);

    std::string checkFlag;
    const long header = dw_1.row();
    if (dw_1.hasGrid() && header >= 1) checkFlag = str(dw_1.grid().getItem(header, "check_flag"));

    auto& g = dw_2.grid();
    long end = al_endrow;
    for (long i = al_beginrow; i <= end; ++i) {
        const std::string code = str(g.getItem(i, "item_no"));
        long earlier = 0;
        if (!code.empty() && al_beginrow > 1) {
            earlier = g.find("item_no = " + host::expr::quoteLiteral(code), 1, al_beginrow - 1);
        }
        if (!code.empty() && earlier <= 0) continue;  // a new item: the row stays
        if (earlier > 0) {
            g.setItem(earlier, "real_qty",
                      addCounts(g.getItem(earlier, "real_qty"), g.getItem(i, "real_qty")));
            // A re-count travels in memo: it is added up there as well.
            const std::string recount = str(g.getItem(i, "memo"));
            if (checkFlag == "1" && !recount.empty()) {
                const Decimal before =
                    Decimal::parse(str(g.getItem(earlier, "memo"))).value_or(Decimal());
                const Decimal added = Decimal::parse(recount).value_or(Decimal());
                g.setItem(earlier, "memo", Value((before + added).toString(2)));
            }
        }
        g.deleteRow(i);
        if (i >= end) break;
        --i;
        --end;
    }
    return 1;
}

int importCountedCodes(ic_w_check_form& w, const std::vector<CountedCode>& counted) {
    if (!w.dw_2.hasGrid() || counted.empty()) return 0;
    auto& g = w.dw_2.grid();
    // The first row the import produces: the empty last line is reused.
    long begin = g.rowCount() + 1;
    if (g.rowCount() >= 1 && host::app::str2str(g.getItem(g.rowCount(), "item_no")).empty()) {
        begin = g.rowCount();
    }
    for (const CountedCode& c : counted) {
        w.is_import_itemno = c.code;
        w.il_check_qty = c.qty;
        w.raiseEvent("ue_update_detail");
    }
    w.is_import_itemno.clear();
    w.il_check_qty = Decimal();
    return w.runEvent([&] { return w.wf_import_detail_tot(begin, g.rowCount()); });
}

}  // namespace stockcheck
