// The count lines: the line grid's item-changed check and the host's user
// event ue_itemchanged hand a changed item column to the lookup (item_check.h)
// and write the item it found into the line; the large-quantity warning; the
// copy of the computed differences; the posted uo_posttab of a repeated item;
// the collector's codes one at a time and the fold of an imported block into
// the earlier lines; the host's item choice.

#include <optional>

#include "host/app/item_choose.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/ui/ui_port.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/item_lookup_steps.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {

using host::Decimal;
using host::Value;

namespace {

// A counted quantity above this is questioned (not refused).
const Decimal& largeQuantity() {
    static const Decimal limit(100000);
    return limit;
}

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

bool isItemColumn(const std::string& column) {
    return column == "item_no" || column == "item_subno" || column == "item_name";
}

std::string resolvedValue(const CheckItem& item, const std::string& column) {
    if (column == "item_no") return item.item_no;
    if (column == "item_subno") return item.item_subno;
    return item.item_name;
}

}  // namespace

void ic_w_check_form::wireLineEntry() {
    dw_2.onItemChanged = [this, inherited = dw_2.onItemChanged](long row, const std::string& column,
                                                                const std::string& text) {
        if (inherited) inherited(row, column, text);  // its answer is not used
        return dw_2_itemchanged(row, column, text);
    };
    // The host raises ue_itemchanged with its row, column and text through
    // ue_itemchanged(); as a bare event of the grid it has nothing to act on.
    events().on("ue_update_detail", [this] { ue_update_detail(); });
    events().on("ue_other2", [this] { ue_other2(); });
    events().on("uo_posttab", [this] { uo_posttab(); });
}

void ic_w_check_form::takeFoundItem(host::dataview::ResultGrid& lines, long row,
                                    const CheckItem& item) {
    is_itemno = item.item_no;
    is_subitemno = item.item_subno;
    is_itemname = item.item_name;
    is_itemunit = item.unit_no;
    is_itemsize = item.item_size;
    fillCountLine(lines, row, item);
}

// The found item into line `row`, in the order the operators' layouts expect,
// then the edition rule of "vrlq": a positive warehouse cost price is the
// line's purchase price.
static void fillLine(ic_w_check_form& w, long row, const CheckItem& item) {
    auto& g = w.dw_2.grid();
    fillCountLine(g, row, item);

    if (w.gvar().gs_cust_version != "vrlq") return;
    std::string branch;
    const long header = w.dw_1.row();
    if (w.dw_1.hasGrid() && header >= 1)
        branch = host::app::str2str(w.dw_1.grid().getItem(header, "branch_no"));
    // No stock row or a null price: the line keeps its price; a failed read
    // is said, and the line keeps its price too.
    const host::Result<std::optional<Decimal>> cost =
        WarehouseReads(w.sqlca()).costPrice(branch, host::app::str2str(g.getItem(row, "item_no")));
    if (!cost) w.messageBox(cost.message(), host::ui::Icon::StopSign);
    const Decimal costPrice = cost ? cost->value_or(Decimal()) : Decimal();
    if (costPrice > Decimal(0)) g.setItem(row, "out_price1", Value(costPrice));
}

// The lookup's item into the form's item fields.
static void keepItem(ic_w_check_form& w, const CheckItem& item) {
    w.is_itemno = item.item_no;
    w.is_subitemno = item.item_subno;
    w.is_itemname = item.item_name;
    w.is_itemunit = item.unit_no;
    w.is_itemsize = item.item_size;
}

int ic_w_check_form::dw_2_itemchanged(long row, const std::string& column,
                                      const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return 0;
    dw_2.acceptText();

    if (column == "real_qty") {
        const std::optional<Decimal> typed = Decimal::parse(data);
        if (typed && *typed > largeQuantity()) messageBox(line_text::kLargeQuantity);
    }

    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (answer == LookupAnswer::None) {
        auto& g = dw_2.grid();
        if (row <= g.rowCount()) {
            g.setItem(row, "item_no", Value(std::string()));
            g.setItem(row, "item_subno", Value(std::string()));
            g.setItem(row, "item_name", Value(std::string()));
        }
        return 1;
    }
    if (answer != LookupAnswer::Found || row > dw_2.grid().rowCount()) return 0;

    keepItem(*this, item);
    fillLine(*this, row, item);
    // The grid stores the typed text in the edited column once this check
    // accepts it; the line keeps what the lookup resolved (the item's own
    // code for a second bar code, the full name for a fragment).
    const std::string resolved = resolvedValue(item, column);
    if (isItemColumn(column) && resolved != data) {
        post([this, row, column, data, resolved] {
            if (!dw_2.hasGrid() || row > dw_2.grid().rowCount()) return;
            if (host::app::str2str(dw_2.grid().getItem(row, column)) != data) return;
            dw_2.grid().setItem(row, column, Value(resolved));
        });
    }
    return 0;
}

void ic_w_check_form::ue_itemchanged(long row, const std::string& column, const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return;
    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (row > dw_2.grid().rowCount()) return;
    if (answer == LookupAnswer::None) {
        dw_2.grid().setItem(row, "item_no", Value(std::string()));
        dw_2.grid().setItem(row, "item_subno", Value(std::string()));
        return;
    }
    if (answer != LookupAnswer::Found) return;
    keepItem(*this, item);
    fillLine(*this, row, item);
}

int ic_w_check_form::wf_bala_qty() {
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return -1;
    auto& g = dw_2.grid();
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::optional<Decimal> difference = g.getItemDecimal(r, "c_balance_qty");
        g.setItem(r, "balance_qty", difference ? Value(*difference) : Value());
    }
    return 1;
}

void ic_w_check_form::uo_posttab() {
    const long row = dw_2.row();
    if (row < 1 || !dw_2.hasGrid()) return;
    dw_2.scrollToRow(row);
    dw_2.setColumn("item_no");
    // The next code typed or scanned lands in that cell.
    dw_2.setFocus();
    // What the operator had typed there is dropped with the code.
    dw_2.grid().clearEditText();
    dw_2.grid().setItem(row, "item_no", Value(std::string()));
}

// --- the item lookup -------------------------------------------------------

LookupAnswer ic_w_check_form::checkItem(long row, const std::string& column,
                                        const std::string& data, CheckItem& item) {
    return lookupItem(*this, row, column, data, item);
}

std::string ic_w_check_form::wf_item_check(long al_currow, const std::string& as_dwoname,
                                           const std::string& as_data, CheckItem& item) {
    return lookupCode(checkItem(al_currow, as_dwoname, as_data, item));
}

host::Result<host::Decimal> ic_w_check_form::wf_get_item_stockqty(const std::string& as_branchno,
                                                                  const std::string& as_itemno) {
    return WarehouseReads(sqlca()).quantity(as_branchno, as_itemno);
}

// --- the collector's codes -------------------------------------------------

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
        takeFoundItem(g, target, item);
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

// --- the item choice -------------------------------------------------------

void ic_w_check_form::ue_other2() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    if (dw_1.acceptText() == -1) return;
    const long header = dw_1.row();
    if (header < 1) return;

    const std::string branch = host::app::str2str(dw_1.grid().getItem(header, "branch_no"));
    if (branch.empty()) {
        messageBox(line_text::kChooseWarehouseFirst, host::ui::Icon::Exclamation);
        return;
    }
    // A warehouse not on file is not offered; one that cannot be read is
    // said.
    const host::Result<std::optional<std::string>> warehouse =
        WarehouseReads(sqlca()).warehouseName(branch);
    if (!warehouse) {
        messageBox(warehouse.message(), host::ui::Icon::StopSign);
        return;
    }
    if (!*warehouse) {
        messageBox(line_text::warehouseMissing(branch), host::ui::Icon::Exclamation);
        dw_1.grid().setItem(header, "branch_no", Value(std::string()));
        return;
    }

    auto& lines = dw_2.grid();
    bool refused = false;
    host::app::pub_s_dwobject target;
    target.dw_control = &dw_2;
    target.objectname = branch;
    target.x = is_sheettype;
    target.addItem = [this, &lines, &refused](const std::string& itemNo) {
        long row = lines.rowCount();
        if (row < 1 || !host::app::str2str(lines.getItem(row, "item_no")).empty()) {
            row = lines.insertRow(0);
        }
        if (row < 1) return;
        dw_2.setRow(row);
        ue_itemchanged(row, "item_no", itemNo);
        if (row <= lines.rowCount() && host::app::str2str(lines.getItem(row, "item_no")).empty()) {
            refused = true;
        }
    };

    host::ui::Message param(branch);
    param.objectParm = target;
    const Value answer = context().hasUi()
                             ? context().ui().openDialog(host::app::kItemChooseDialog, param)
                             : Value();
    host().message.stringParm = host::app::str2str(answer);

    // A refused repeat has posted the return to the current line's item
    // code: that line must be the empty entry line at the end, never an item
    // chosen after it.
    if (refused) {
        long last = lines.rowCount();
        if (last < 1 || !host::app::str2str(lines.getItem(last, "item_no")).empty()) {
            last = lines.insertRow(0);
        }
        if (last >= 1) dw_2.setRow(last);
    }

    if (host().message.stringParm.empty()) return;
    wf_set_amount();
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
}

}  // namespace stockcheck
