// The automatic purchase window's conditions and retrieval: the summary the
// operator confirms, the retrieval arguments, the client filter and sort,
// the purchase cycle and the copy of the suggestions.

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/db/checked_snapshot.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;

namespace {

// The codes of a list typed or chosen as "a,b," or "a,b": every non-empty
// code, blanks at their ends removed.
std::vector<std::string> codes(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string code = host::trimBlanks(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!code.empty()) out.push_back(code);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string inList(const std::string& column, const std::vector<std::string>& values) {
    std::string out = column + " in (";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + host::expr::quoteLiteral(values[i]);
    return out + ")";
}

// A list condition: the refusal of a bad list, the summary's label, the
// column filtered.
struct CodeList {
    const char* bad;
    const char* label;
    const char* column;
};
constexpr CodeList kClassList{"类别输入数据非法，请重新输入(格式为001,002)！", "\n类别：",
                              "item_clsno"};
constexpr CodeList kItemList{"商品输入数据非法，请重新输入(格式为001,002)！", "\n商品：",
                             "item_no"};

// Every step below adds its part to the conditions `c`; false when it
// refused its input (c.error says why).

bool addWarehouseAndSupplier(const ConditionInputs& in, PurchaseConditions& c) {
    const std::string branch = host::trimBlanks(in.branchText);
    if (branch.empty()) {
        c.error = "仓库选择不能为空，请重新选择！";
        return false;
    }
    c.summary += "\n\n仓库：" + branch;
    const std::string sup = host::trimBlanks(in.supText);
    if (sup.empty()) {
        c.error = "供应商选择不能为空，请重新选择！";
        return false;
    }
    c.summary += "\n供应商：" + sup;
    return true;
}

// One code: the retrieval argument `arg`; a list: an "in" term of the filter
// (each code whole, the last one also without a comma) and the argument "%".
bool addCodeList(const std::string& typed, const CodeList& list, std::string& arg,
                 PurchaseConditions& c, std::vector<std::string>& terms) {
    const std::string text = host::trimBlanks(typed);
    if (text.find('\'') != std::string::npos || text.find('"') != std::string::npos) {
        c.error = list.bad;
        return false;
    }
    const std::vector<std::string> chosen = codes(text);
    if (chosen.empty()) {
        c.summary += std::string(list.label) + "无选择";
        arg = "%";
        return true;
    }
    c.summary += list.label + text;
    if (chosen.size() == 1 && text.find(',') == std::string::npos) {
        arg = codePattern(chosen[0]);
    } else {
        terms.push_back(inList(list.column, chosen));
        arg = "%";
    }
    return true;
}

bool addStockThreshold(const std::string& typed, PurchaseConditions& c,
                       std::vector<std::string>& terms) {
    const std::string stock = host::trimBlanks(typed);
    if (stock.empty()) return true;
    const auto threshold = Decimal::parse(stock);
    if (!threshold) {
        c.error = "库存数必须是数字，请重新输入！";
        return false;
    }
    c.summary += "\n仓库数：处理仓库库存数大于" + stock;
    terms.push_back("(stock_qty > " + threshold->toString() + ") and (not isnull(stock_qty))");
    return true;
}

bool addAdviceThreshold(const std::string& typed, PurchaseConditions& c) {
    const std::string advice = host::trimBlanks(typed);
    if (advice.empty()) return true;
    const auto threshold = Decimal::parse(advice);
    if (!threshold) {
        c.error = "建议值必须是数字，请重新输入！";
        return false;
    }
    c.summary += "\n建议值：建议要货数量大于" + advice;
    c.adviceFilter = "(advice_qty > " + threshold->toString() + ")";
    return true;
}

void addSort(bool sortByClass, PurchaseConditions& c) {
    if (sortByClass) {
        c.summary += "\n单据排序为：类别/编码";
        c.sort = "item_clsno A, item_no A";
    } else {
        c.summary += "\n单据排序为：编码/名称";
        c.sort = "item_no A, item_name A";
    }
    c.summary += "(升序)";
}

// The number a cell shows ("1,234.50" is 1234.50); the value itself when
// the text is no number; 0 for an empty cell.
Decimal shownDecimal(const host::dataview::ResultGrid& g, long row, int column) {
    std::string text = host::dataview::shownText(g, row, column);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (const std::optional<Decimal> shown = Decimal::parse(host::trimBlanks(text))) return *shown;
    return host::app::dec2dec(g.getItem(row, column));
}

}  // namespace

PurchaseConditions buildConditions(const ConditionInputs& in) {
    PurchaseConditions c;
    std::vector<std::string> terms;
    if (!addWarehouseAndSupplier(in, c) || !addCodeList(in.cls, kClassList, c.clsArg, c, terms) ||
        !addCodeList(in.items, kItemList, c.itemArg, c, terms) ||
        !addStockThreshold(in.stock, c, terms) || !addAdviceThreshold(in.advice, c)) {
        return c;
    }
    if (terms.empty()) {
        c.filter = " (1 = 1)";
    } else {
        for (size_t i = 0; i < terms.size(); ++i) c.filter += (i ? " and " : "") + terms[i];
    }
    addSort(in.sortByClass, c);
    c.summary += "\n\n是否确认按上述条件检索数据？";
    return c;
}

int st_w_auto_purchase::wf_get_condition() {
    ConditionInputs in{ddlb_1.text(),   ddlb_sup.text(),  em_cls.text(),    em_brand.text(),
                       em_stock.text(), em_advqty.text(), rb_item.checked()};
    const PurchaseConditions c = buildConditions(in);
    if (!c.error.empty()) {
        messageBox(c.error, host::ui::Icon::None);
        return -1;
    }
    if (rb_sale.checked()) {
        const auto days = Decimal::parse(host::trimBlanks(em_bhdays.text()));
        if (!days || *days < Decimal(1) || *days != days->rounded(0)) {
            messageBox("日均补货时间必须是大于0的整数天数，请重新输入！", host::ui::Icon::None);
            return -1;
        }
    }
    if (messageBox(c.summary, host::ui::Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1)
        return -1;
    // The rows and the names of their suppliers are read at one moment of the
    // database, whatever other workstations commit meanwhile. The orders are
    // written from these rows: their pages are checked as they are read, and
    // a damaged one fails the retrieve instead of proposing figures built on
    // it.
    host::db::CheckedSnapshot snapshot(sqlca());
    if (!snapshot.started()) {
        messageBox("检索数据失败：\n\n" + sqlca().sqlerrtext(), host::ui::Icon::StopSign);
        return -1;
    }
    wf_dw_retrieve(c.clsArg, c.itemArg);
    // The new rows carry no purchase cycle and no quantity to order: the
    // cycle field and 实际数=建议数 say so too, and take effect again when
    // the operator sets them.
    em_cycle.setText("");
    cbx_actqty.setChecked(false);
    is_base_filter = c.filter;
    is_advice_filter = c.adviceFilter;
    wf_filter_statment(is_advice_filter.empty() ? c.filter : c.filter + " and " + c.adviceFilter);
    if (dw_1.hasGrid()) {
        dw_1.grid().setSort(c.sort);
        dw_1.grid().sort();
    }
    wf_check_sup();
    startWalk();
    if (nothingRetrieved()) messageBox(nothingFound(), host::ui::Icon::Information);
    return 1;
}

bool st_w_auto_purchase::nothingRetrieved() {
    if (retrieveFailed_ || !dw_1.hasGrid()) return false;
    auto& g = dw_1.grid();
    if (g.rowCount() > 0) return false;
    if (is_advice_filter.empty() || !rb_sale.checked()) return true;
    // The average-sales suggestions wait for a purchase cycle: rows the
    // advice threshold alone holds back come as soon as one is entered.
    wf_filter_statment(is_base_filter);
    const bool none = g.rowCount() == 0;
    wf_filter_statment(is_base_filter + " and " + is_advice_filter);
    g.sort();
    return none;
}

std::string st_w_auto_purchase::nothingFound() const {
    if (rb_sale.checked()) {
        return "没有需要补货的商品：参考终止日期" + uo_dateto.value().date.toString() + "及之前" +
               host::trimBlanks(em_bhdays.text()) +
               "天内，没有满足检索条件的商品出库数据（日结数据）。";
    }
    return "没有需要补货的商品：没有满足检索条件的商品。";
}

void st_w_auto_purchase::applyAdviceThreshold(const std::function<void()>& update) {
    if (!dw_1.hasGrid()) return;
    auto& g = dw_1.grid();
    if (is_advice_filter.empty()) {
        if (update) update();
        return;
    }
    // The rows held back by the threshold alone come back, take the change,
    // and are kept again by their suggestion as it now stands.
    wf_filter_statment(is_base_filter);
    if (update) update();
    wf_filter_statment(is_base_filter + " and " + is_advice_filter);
    g.sort();
    wf_check_sup();
}

int st_w_auto_purchase::wf_dw_retrieve(const std::string& as_clsno, const std::string& as_itemno) {
    std::string branch = entryCode(ddlb_1.text());
    if (branch == "ALL") branch.clear();
    std::string sup = entryCode(ddlb_sup.text());
    if (sup == "ALL") sup.clear();
    const Decimal days = Decimal::parse(host::trimBlanks(em_bhdays.text())).value_or(Decimal(0));
    const std::string dateTo = uo_dateto.value().date.toString();
    bindGrid();
    is_retrieved_branch = branch;
    retrieveFailed_ = false;
    if (!dw_1.hasGrid()) return 1;
    long rows;
    if (rb_stock.checked()) {
        rows = dw_1.retrieve({Value(codePattern(branch)), Value(as_clsno), Value(as_itemno),
                              Value(codePattern(sup)),
                              Value(std::string(cbx_maxqty.checked() ? "1" : "0"))});
    } else {
        rows = dw_1.retrieve({Value(codePattern(branch)), Value(as_clsno), Value(as_itemno),
                              Value(days), Value(codePattern(sup)), Value(dateTo)});
    }
    retrieveFailed_ = rows < 0;
    if (rows < 0) {
        messageBox("检索数据失败：\n\n" + dw_1.grid().lastError(), host::ui::Icon::StopSign);
    }
    return 1;
}

int st_w_auto_purchase::wf_filter_statment(const std::string& as_filter) {
    if (!dw_1.hasGrid()) return 1;
    dw_1.grid().setFilter(as_filter);
    dw_1.grid().filter();
    return 1;
}

void st_w_auto_purchase::em_cycle_modified() {
    if (rb_stock.checked() || !dw_1.hasGrid()) return;
    auto& g = dw_1.grid();
    if (g.columnIndex("po_cycle") < 0) return;
    // A whole number of days, as on a row: a fraction is refused and the
    // rows keep their cycle.
    const std::string text = host::trimBlanks(em_cycle.text());
    Decimal cycle(0);
    if (!text.empty()) {
        const std::optional<Decimal> typed = Decimal::parse(text);
        if (!typed || *typed != typed->rounded(0)) {
            messageBox("“采购周期”：输入值“" + text + "”未通过有效性检查",
                       host::ui::Icon::Exclamation);
            return;
        }
        cycle = *typed;
    }
    applyAdviceThreshold([&] {
        for (long r = 1; r <= g.rowCount(); ++r) g.setItem(r, "po_cycle", Value(cycle));
    });
}

void st_w_auto_purchase::cbx_actqty_clicked() {
    if (!dw_1.hasGrid()) return;
    auto& g = dw_1.grid();
    if (g.rowCount() < 1 || g.definition().computed.empty()) return;
    const int advice = g.columnIndex("advice_qty");
    for (long r = 1; r <= g.rowCount(); ++r) {
        Decimal qty(0);
        if (cbx_actqty.checked()) {
            // The suggestion as the grid shows it (10.001 shows 10.00), a
            // fraction ordered as the next whole quantity (1.50 orders 2):
            // what is ordered follows from what the operator reads.
            const Decimal shown = shownDecimal(g, r, advice);
            qty = shown.rounded(0);
            if (qty < shown) qty = qty + Decimal(1);
        }
        // A quantity changed on a row whose order was written: a new line.
        if (g.getItem(r, "actual_qty").toDecimal() != qty) reopenOrderedRow(r);
        g.setItem(r, "actual_qty", Value(qty));
    }
}

}  // namespace replenishment
