// The automatic purchase window's manual lines (item lookup, repeats, new
// items, the supplier list), the class / item / supplier choosers, the
// suppliers of retrieved rows, and Enter and down-arrow in the grid.

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/ui/keys.h"
#include "host/ui/line_entry_keys.h"
#include "host/ui/popup_menu.h"
#include "host/value/ascii.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::app::str2str;

namespace {

// Column order is the contract with take(): position 0 is the item code and position 14 the class
// code. The stock comes from a LEFT JOIN, so an item with no stock row in the warehouse still
// reads, with a null stock_qty.
constexpr const char* kItemColumns =
    "i.item_no, i.item_subno, i.item_name, i.unit_no, i.item_size, s.stock_qty, i.sale_price, "
    "i.price, "
    "i.item_subname, i.product_area, i.other1, i.other2, i.other3, i.sup_no, i.item_clsno";

// Prefix for every message about an item read that failed, whether the failure comes from
// readItem, readFailure or the subno count.
const std::string kReadFailed = "读取商品资料失败：\n\n";

// Copies one selected row into an ItemRecord by position, so f must hold at least the 15 values of
// kItemColumns in that order. Position 7 (i.price) goes to base_price.
void take(const std::vector<Value>& f, st_w_auto_purchase::ItemRecord& r) {
    r.item_no = str2str(f[0]);
    r.item_subno = str2str(f[1]);
    r.item_name = str2str(f[2]);
    r.unit_no = str2str(f[3]);
    r.item_size = str2str(f[4]);
    r.stock_qty = host::app::dec2dec(f[5]);
    r.sale_price = host::app::dec2dec(f[6]);
    r.base_price = host::app::dec2dec(f[7]);
    r.item_subname = str2str(f[8]);
    r.product_area = str2str(f[9]);
    r.other1 = str2str(f[10]);
    r.other2 = str2str(f[11]);
    r.other3 = str2str(f[12]);
    r.sup_no = str2str(f[13]);
    r.item_clsno = str2str(f[14]);
}

}  // namespace

// Reads one item by its code, with its stock in the warehouse is_branch. Not found gives an empty
// optional and no message; any other SQL code gives readFailure(). The caller decides whether to
// offer a new item or to say the failure.
host::Result<std::optional<st_w_auto_purchase::ItemRecord>> st_w_auto_purchase::readItem(
    const std::string& code) {
    std::vector<Value> f;
    const host::db::SqlCode rc = sqlca().selectInto(
        std::string("SELECT ") + kItemColumns +
            " FROM bi_t_item_info i LEFT JOIN ic_t_branch_stock s "
            "ON s.item_no = i.item_no AND s.branch_no = :branch WHERE i.item_no = :code",
        {{"branch", Value(is_branch)}, {"code", Value(code)}}, f);
    if (rc == host::db::kSqlNotFound) return std::optional<ItemRecord>();
    if (rc != host::db::kSqlOk) return readFailure();
    ItemRecord item;
    take(f, item);
    return std::optional<ItemRecord>(std::move(item));
}

// Builds the failure status from the transaction's current state, so it must be called straight
// after the failing statement, before another query replaces that state.
host::Status st_w_auto_purchase::readFailure() const {
    return host::db::databaseFailure(sqlca(), {}, kReadFailed);
}

// Returns the first other row (1-based) holding the same item code, or 0. When the grid has a
// line_branch column (manual lines), only rows of the current warehouse count. Example: row 2
// holds A for 00, and row 5 types A while 00 is chosen: the result is 2. If 01 is chosen instead,
// row 2 is not a duplicate.
long st_w_auto_purchase::duplicateRow(long row, const std::string& code) const {
    const auto& g = dw_1.grid();
    const bool byBranch = g.columnIndex("line_branch") >= 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        if (r == row || str2str(g.getItem(r, "item_no")) != code) continue;
        if (byBranch && str2str(g.getItem(r, "line_branch")) != is_branch) continue;
        return r;
    }
    return 0;
}

// Only rows already marked with an order sheet are touched. Clearing the sheet and ticking
// check_flag again lets the order walk take the row as a new line.
void st_w_auto_purchase::reopenOrderedRow(long row) {
    auto& g = dw_1.grid();
    if (g.columnIndex("order_sheet") < 0 || str2str(g.getItem(row, "order_sheet")).empty()) return;
    g.setItem(row, "order_sheet", Value());
    g.setItem(row, "check_flag", Value("1"));
}

// The row being edited is never its own duplicate, because duplicateRow skips it. The two messages
// differ only in the spaces around the code.
bool st_w_auto_purchase::refuseDuplicate(long row, const std::string& code, bool typedItemCode) {
    const long n = duplicateRow(row, code);
    if (n == 0) return false;
    messageBox(typedItemCode ? "编码为" + code + "的商品已存在,不用再输入!\n与第 " +
                                   std::to_string(n) + " 行重复"
                             : "编码为 " + code + " 的商品已存在,不用再输入!\n与第 " +
                                   std::to_string(n) + " 行重复");
    return true;
}

// Returns true only when the item form hands back a non-empty result, first through stringParm,
// else through its return value. stringParm is cleared first so a value left by an earlier dialog
// cannot pass for a saved item.
bool st_w_auto_purchase::offerNewItem(const std::string& question, const std::string& code) {
    if (messageBox(question, host::ui::Icon::Question, host::ui::Buttons::YesNo) != 1) return false;
    host().message.stringParm.clear();
    const Value answer = openResponse("bi_w_item_input_form", host::ui::Message(code + "/new"));
    std::string saved = host().message.stringParm;
    if (saved.empty()) saved = str2str(answer);
    return !saved.empty();
}

// A code that is a shared bar code (bar_flag '2') opens a chooser over every item carrying it,
// plus the item whose own code it is. The first '^' field of the choice, an item code, is
// returned. The code is quoted into the text because the chooser takes plain SQL.
std::string st_w_auto_purchase::chooseSharedBarcodeItem(const std::string& code) {
    const Value shared =
        sqlca()
            .selectValue(
                "SELECT count(*) FROM bi_t_item_multi_barcode WHERE bar_flag = '2' AND "
                "item_barcode = :c",
                {{"c", Value(code)}})
            .valueOr(std::nullopt)
            .value_or(Value());
    // A failed or null count reads as 0, so the typed code goes on unchanged.
    if (shared.toInteger().value_or(0) <= 0) return code;
    const std::string q = host::expr::quoteLiteral(code);
    const std::string query =
        "SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, i.item_no AS "
        "bi_t_item_info_item_no, i.item_subno, i.item_name, i.unit_no, i.item_size, "
        "i.base_price, "
        "i.price, i.sale_price FROM bi_t_item_multi_barcode b JOIN bi_t_item_info i ON "
        "i.item_no = "
        "b.item_no WHERE b.bar_flag = '2' AND b.item_barcode = " +
        q +
        " UNION SELECT i.item_no, i.item_no, i.item_subno, i.item_name, i.unit_no, "
        "i.item_size, "
        "i.base_price, i.price, i.sale_price FROM bi_t_item_info i WHERE i.item_no = " +
        q;
    host().gfunc.pub_f_choose_code("选择一码多品", "grid", query, "bi_t_item_info_item_no",
                                   "bi_t_item_info_item_no", "N", "",
                                   "bi_t_item_multi_barcode_item_barcode_t.text='同一条码'");
    return host().gfunc.pub_f_xsubs(host().message.stringParm, "^", 1);
}

// Lists the items sharing a self-defined code, with stock shown for the login branch g_branch_no
// rather than is_branch. A missing stock row shows 0.
std::string st_w_auto_purchase::chooseItemOfSubno(const std::string& subno) {
    const std::string w = host().gvar.g_branch_no;
    const std::string query =
        "SELECT i.item_no AS bi_t_item_info_item_no, i.item_subno, i.item_name, i.unit_no, "
        "i.item_size, "
        "i.base_price, i.price, i.sale_price, COALESCE(s.stock_qty, 0) AS stock_qty1 FROM "
        "bi_t_item_info i "
        "LEFT JOIN ic_t_branch_stock s ON s.item_no = i.item_no AND s.branch_no = " +
        host::expr::quoteLiteral(w) + " WHERE i.item_subno = " + host::expr::quoteLiteral(subno);
    host().gfunc.pub_f_choose_code("相同简码的商品信息", "grid", query, "bi_t_item_info_item_no",
                                   "bi_t_item_info_item_no", "N", "", "stock_qty1_t.text='库存'");
    return host().gfunc.pub_f_xsubs(host().message.stringParm, "^", 1);
}

// No lookup for an empty value, for a warehouse that is unset or ALL (a message is shown), or for
// columns other than item_no and item_subno.
st_w_auto_purchase::LineLookup st_w_auto_purchase::lookupItem(long row, const std::string& columnIn,
                                                              const std::string& data) {
    if (data.empty()) return {};
    if (is_branch.empty() || is_branch == "ALL") {
        messageBox("请先选择具体某一仓库[如“00仓库”]！");
        return {};
    }
    const std::string column = host::asciiLower(host::trimBlanks(columnIn));
    if (column == "item_no") return lookupByItemCode(row, data);
    if (column == "item_subno") return lookupBySubno(row, data);
    return {};
}

// Each pass resolves a shared bar code, refuses a duplicate row, then reads the item. Example: X
// is a second bar code of item A. X is not found as an item, so the chain moves to A, which reads.
// Any read failure is said and refused.
st_w_auto_purchase::LineLookup st_w_auto_purchase::lookupByItemCode(long row, std::string code) {
    LineLookup refused{ItemAnswer::Refused};
    // The second bar codes already followed: a code met again ends the chain
    // as not found.
    std::set<std::string> followed;
    for (;;) {
        code = chooseSharedBarcodeItem(code);
        if (code.empty()) return refused;
        if (refuseDuplicate(row, code, true)) return refused;
        const host::Result<std::optional<ItemRecord>> read = readItem(code);
        if (!read) {
            messageBox(read.message(), host::ui::Icon::StopSign);
            return refused;
        }
        if (*read) return LineLookup{ItemAnswer::Found, **read};
        const std::string second =
            str2str(sqlca()
                        .selectValue("SELECT min(item_no) FROM bi_t_item_multi_barcode "
                                     "WHERE bar_flag = '1' AND item_barcode = :c",
                                     {{"c", Value(code)}})
                        .valueOr(std::nullopt)
                        .value_or(Value()));
        // A second bar code leads to its item.
        if (!second.empty() && followed.insert(code).second && !followed.count(second)) {
            // followed records the code just left. A second code already visited ends the chain,
            // so two bar codes naming each other cannot loop.
            code = second;
            continue;
        }
        // After a new item is saved, the loop runs again with the same code, so the stored item is
        // read back through the normal path.
        if (!offerNewItem("不存在商品[编码为:" + code + "], 是否增加?", code)) return refused;
    }
}

// Counts items with the self-defined code. Zero offers a new item and counts again; more than one
// opens the chooser; exactly one is read directly.
st_w_auto_purchase::LineLookup st_w_auto_purchase::lookupBySubno(long row,
                                                                 const std::string& subno) {
    LineLookup refused{ItemAnswer::Refused};
    for (;;) {
        const host::Result<std::optional<Value>> count = sqlca().selectValue(
            "SELECT count(*) FROM bi_t_item_info WHERE item_subno = :c", {{"c", Value(subno)}});
        if (!count) {
            messageBox(host::db::databaseFailure(count.status(), {}, kReadFailed).message(),
                       host::ui::Icon::StopSign);
            return refused;
        }
        // A null count reads as 0 and leads to the new-item offer.
        const int64_t n = count->value_or(Value()).toInteger().value_or(0);
        if (n == 0) {
            if (!offerNewItem("不存在商品[自定义码为:" + subno + "], 是否增加?", subno))
                return refused;
            continue;
        }
        std::string code;
        if (n > 1) {
            code = chooseItemOfSubno(subno);
            if (code.empty()) return refused;
        } else {
            code =
                str2str(sqlca()
                            .selectValue("SELECT item_no FROM bi_t_item_info WHERE item_subno = :c",
                                         {{"c", Value(subno)}})
                            .valueOr(std::nullopt)
                            .value_or(Value()));
        }
        if (refuseDuplicate(row, code, false)) return refused;
        const host::Result<std::optional<ItemRecord>> read = readItem(code);
        // A count above 0 followed by a not-found read is reported with readFailure(), from the
        // state left by that read.
        if (!read || !*read) {
            // An item that went missing since the count reads as a failed read.
            messageBox(read ? readFailure().message() : read.message(), host::ui::Icon::StopSign);
            return refused;
        }
        return LineLookup{ItemAnswer::Found, **read};
    }
}

// The entry is found by its bracketed code, so a supplier already listed under another name is not
// added twice. Selection happens only when select is set and the index is positive.
void st_w_auto_purchase::addSupplierEntry(const std::string& entry, bool select) {
    const std::string prefix = "[" + entryCode(entry) + "]";
    int index = ddlb_sup.findItem(prefix, 1);
    if (index < 0) index = ddlb_sup.addItem(entry);
    if (select && index > 0) ddlb_sup.selectItem(index);
}

int st_w_auto_purchase::dw_1_itemchanged(long row, const std::string& column,
                                         const std::string& data) {
    if (row < 1) return 0;
    // A purchase cycle typed on a row changes its suggestion: the advice
    // threshold is applied again once the value is stored.
    if (host::equalsNoCase(host::trimBlanks(column), "po_cycle") && !is_advice_filter.empty())
        post([this] { applyAdviceThreshold(); });
    auto& g = dw_1.grid();
    // A quantity that changes after the row's order was written: a new line.
    if (host::equalsNoCase(host::trimBlanks(column), "actual_qty")) {
        const std::optional<Decimal> typed = Decimal::parse(host::trimBlanks(data));
        const Value now = g.getItem(row, "actual_qty");
        // Reopens when the quantity goes from empty to a number or back, or when both are numbers
        // that differ. Example: stored 5, typed "5.0" is equal, so the row stays ordered; typed ""
        // reopens it.
        if (typed.has_value() != !now.isNull() || (typed && now.toDecimal() != typed))
            reopenOrderedRow(row);
    }
    const LineLookup lookedUp = lookupItem(row, column, data);
    if (lookedUp.answer == ItemAnswer::NothingToDo) return 0;
    // A refused lookup blanks both code columns and returns 1, which rejects the typed value.
    if (lookedUp.answer == ItemAnswer::Refused) {
        g.setItem(row, "item_no", Value(std::string()));
        g.setItem(row, "item_subno", Value(std::string()));
        return 1;
    }
    const ItemRecord& item = lookedUp.item;
    // Another item (or the same in another warehouse) on a row whose order
    // was written: a new line.
    if (item.item_no != str2str(g.getItem(row, "item_no")) ||
        (g.columnIndex("line_branch") >= 0 && is_branch != str2str(g.getItem(row, "line_branch"))))
        reopenOrderedRow(row);
    g.setItem(row, "item_no", Value(item.item_no));
    g.setItem(row, "item_subno", Value(item.item_subno));
    g.setItem(row, "item_name", Value(item.item_name));
    g.setItem(row, "unit_no", Value(item.unit_no));
    g.setItem(row, "stock_qty", Value(item.stock_qty));
    g.setItem(row, "item_clsno", Value(item.item_clsno));
    g.setItem(row, "sup_no", Value(item.sup_no));
    // The line is ordered for the warehouse it was looked up in.
    if (g.columnIndex("line_branch") >= 0) g.setItem(row, "line_branch", Value(is_branch));
    // A failed read or an unknown supplier gives an empty name. The entry is still added, showing
    // only the bracketed code.
    const std::string name =
        str2str(sqlca()
                    .selectValue("SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :sup "
                                 "AND supcust_flag = 'S'",
                                 {{"sup", Value(item.sup_no)}})
                    .valueOr(std::nullopt)
                    .value_or(Value()));
    // Only the first supplier added after is_initsup is set to "init" becomes the selected entry.
    // Later ones are listed but not selected.
    const bool first = is_initsup == "init";
    addSupplierEntry("[" + item.sup_no + "]\t" + name, first);
    if (first) is_initsup = "complete";
    // A bar code or a chooser's choice was typed: the column keeps the code
    // of the item found, not the typed text (2: the set value stays).
    const std::string& found =
        host::asciiLower(host::trimBlanks(column)) == "item_subno" ? item.item_subno : item.item_no;
    // Example: a bar code is typed in item_no and resolves to item A. The typed text differs from
    // A, so 2 is returned and A stays in the column.
    return found == data ? 0 : 2;
}

// The new row is scrolled into view with item_no focused, ready for a code. A failed insert (row
// below 1) does nothing.
void st_w_auto_purchase::ue_insert() {
    if (!dw_1.hasGrid()) return;
    const long row = dw_1.grid().insertRow(0);
    if (row < 1) return;
    dw_1.scrollToRow(row);
    dw_1.setColumn("item_no");
}

// Deletes the current row without asking. There is nothing to delete when no row is current.
void st_w_auto_purchase::ue_delete() {
    if (!dw_1.hasGrid()) return;
    const long row = dw_1.row();
    if (row > 0) dw_1.grid().deleteRow(row);
}

// The menu appears only with manual entry chosen and a UI present. Print, preview and save are
// shown disabled, and only insert and delete act.
long st_w_auto_purchase::dw_1_rbuttondown() {
    if (!rb_hand.checked() || !context().hasUi()) return 0;
    host::ui::PopupMenu menu;
    menu.addItem("m_insert", "插入行");
    menu.addItem("m_delete", "删除行");
    menu.addItem("m_print", "打印", false);
    menu.addItem("m_preview", "预览", false);
    menu.addItem("m_update", "保存", false);
    menu.show(context().ui());
    if (menu.chosenName() == "m_insert") ue_insert();
    if (menu.chosenName() == "m_delete") ue_delete();
    return 0;
}

// "0", "1" and "2" list item classes by item_flag, "i" lists items and "s" lists suppliers; any
// other code returns "". The answer holds rows split by '|' and fields split by '^'. Example: with
// code "0", "01^Food|02^Drink" gives "01,02". With "s", whole rows are joined, and each supplier
// is added to the list, the first one selected.
std::string st_w_auto_purchase::wf_cls_select(const std::string& code) {
    struct List {
        const char* code;
        const char* sql;
        const char* key;
        const char* ret;
    };
    static const List lists[] = {
        {"0", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '0' ",
         "item_clsno", "item_clsno"},
        {"i",
         "SELECT item_no, item_subno, item_name, item_size, item_clsno, price, base_price, "
         "sale_price FROM "
         "bi_t_item_info ",
         "item_no", "item_no"},
        {"1", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '1' ",
         "item_clsno", "item_clsno"},
        {"2", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '2' ",
         "item_clsno", "item_clsno"},
        {"s",
         "SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax FROM bi_t_supcust_info "
         "where "
         "supcust_flag = 'S' ",
         "supcust_no", "supcust_name"},
    };
    const List* list = nullptr;
    for (const List& l : lists)
        if (code == l.code) list = &l;
    if (!list) return "";
    host().gfunc.pub_f_choose_code("通用选择", "grid", list->sql, list->key, list->ret, "Y", "",
                                   "");
    const std::string answer = host().message.stringParm;
    if (answer.empty()) return "";
    std::string joined;
    bool first = true;
    size_t start = 0;
    // Using <= lets a trailing piece after the last '|' be checked. Empty pieces are skipped.
    while (start <= answer.size()) {
        const size_t bar = answer.find('|', start);
        const std::string row =
            answer.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!row.empty()) {
            if (code == "s") {
                // A supplier is listed once per code, whatever name it shows.
                addSupplierEntry("[" + host().gfunc.pub_f_xsubs(row, "^", 1) + "]\t" +
                                     host().gfunc.pub_f_xsubs(row, "^", 2),
                                 first);
                first = false;
                joined += "," + row;
            } else {
                // The code of the chosen row.
                joined += "," + host().gfunc.pub_f_xsubs(row, "^", 1);
            }
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Drops the leading comma of the joined list.
    return host::trimBlanks(joined.empty() ? joined : joined.substr(1));
}

// The drop-down child of sup_no is retrieved once, when it is empty, so getItemDisplay shows
// supplier names rather than codes. Each retrieved supplier not yet in the list is then added
// under that name.
void st_w_auto_purchase::wf_check_sup() {
    if (!dw_1.hasGrid()) return;
    auto& g = dw_1.grid();
    // The supplier names the rows show come from the column's drop-down list.
    if (auto* names = g.getChild("sup_no").valueOr(nullptr); names && names->rowCount() == 0) {
        names->setTransaction(&sqlca());
        names->retrieve();
    }
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::string code = str2str(g.getItem(r, "sup_no"));
        if (code.empty()) continue;
        if (ddlb_sup.findItem("[" + code + "]", 1) > 0) continue;
        ddlb_sup.addItem("[" + code + "]\t" + g.getItemDisplay(r, "sup_no"));
    }
}

// Returns moveOn's result, which dw_1_key turns into its own return value.
int st_w_auto_purchase::wf_set_tab(const std::string& lastColumn) {
    // The host's editable grid: Enter moves on as Tab does, from the last
    // column to the item code of the next line (one is appended after the
    // last).
    return host::ui::moveOn(dw_1, lastColumn);
}

// acceptText runs first so a pending edit passes through itemchanged before focus moves.
// is_lastcol is taken once and kept for later Enters. Enter returns 1 only when moveOn returns 1.
// Down may append a line and always returns 0.
long st_w_auto_purchase::dw_1_key(int keyCode) {
    if (!dw_1.hasGrid()) return 0;
    if (keyCode == host::ui::keys::Enter) {
        dw_1.acceptText();
        // The last column of the view shown at the first Enter.
        if (is_lastcol.empty()) is_lastcol = host::ui::lastTabColumn(dw_1);
        return wf_set_tab(is_lastcol) == 1 ? 1 : 0;
    }
    if (keyCode == host::ui::keys::Down) host::ui::appendOnDown(dw_1);
    return 0;
}

}  // namespace replenishment
