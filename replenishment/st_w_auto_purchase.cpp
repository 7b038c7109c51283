// The automatic purchase window: its controls, opening, the warehouse list,
// the mode switch, the resize rule, the conditions and retrieval (built by
// purchase_conditions.h), the purchase cycle, the copy of the suggestions and
// the generic column functions (grid_columns.h).

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "host/app/grid_dialog.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/db/checked_snapshot.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/services/warehouses.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"
#include "replenishment/grid_columns.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::ui::EditMask;

namespace {

// The number a cell shows ("1,234.50" is 1234.50); the value itself when
// the text is no number; 0 for an empty cell.
Decimal shownDecimal(const host::dataview::ResultGrid& g, long row, int column) {
    std::string text = host::dataview::shownText(g, row, column);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (const std::optional<Decimal> shown = Decimal::parse(host::trimBlanks(text))) return *shown;
    return host::services::dec2dec(g.getItem(row, column));
}

}  // namespace

st_w_auto_purchase::st_w_auto_purchase(host::ui::Context& context)
    : host::ui::Window(context, kClassName, host::ui::WindowKind::Sheet),
      uo_dateto(add<host::ui::DatePicker>("uo_dateto")),
      st_1(add<host::ui::StaticText>("st_1", "参考终止日期：")),
      ddlb_1(add<host::ui::DropDownListBox>("ddlb_1")),
      st_branch(add<host::ui::StaticText>("st_branch", "仓  库：")),
      cb_exec(add<host::ui::CommandButton>("cb_exec", "生成单据(&E)")),
      gb_way(add<host::ui::GroupBox>("gb_way", "补货方式设置")),
      gb_sort(add<host::ui::GroupBox>("gb_sort", "排序条件设置")),
      gb_findfilter(add<host::ui::GroupBox>("gb_findfilter", "过滤条件设置")),
      em_cls(add<EditMask>("em_cls", EditMask::Type::String, std::string(32, 'x'))),
      st_cls(add<host::ui::StaticText>("st_cls", "类  别：")),
      st_brand(add<host::ui::StaticText>("st_brand", "商  品：")),
      em_brand(add<EditMask>("em_brand", EditMask::Type::String, std::string(31, 'x'))),
      st_advqty(add<host::ui::StaticText>("st_advqty", "建议值：")),
      em_advqty(add<EditMask>("em_advqty", EditMask::Type::String, "xxxxx")),
      pb_cls(add<host::ui::PictureButton>("pb_cls", "", "bitmap\\select.bmp")),
      pb_brand(add<host::ui::PictureButton>("pb_brand", "", "bitmap\\select.bmp")),
      rb_cls(add<host::ui::RadioButton>("rb_cls", "先编码后名称(&C)")),
      rb_item(add<host::ui::RadioButton>("rb_item", "先类别后编码(&N)")),
      cb_edit(add<host::ui::CommandButton>("cb_edit", "编辑单据(&S)")),
      em_stock(add<EditMask>("em_stock", EditMask::Type::String, "xxxxx")),
      st_stock(add<host::ui::StaticText>("st_stock", "库存数：")),
      cb_exit(add<host::ui::CommandButton>("cb_exit", "退出(&X)")),
      dw_1(add<host::ui::GridControl>("dw_1")),
      st_sup(add<host::ui::StaticText>("st_sup", "供应商：")),
      ddlb_sup(add<host::ui::DropDownListBox>("ddlb_sup")),
      em_cycle(add<EditMask>("em_cycle", EditMask::Type::Number, "#####")),
      st_cycle(add<host::ui::StaticText>("st_cycle", "采购周期：")),
      st_date(add<host::ui::StaticText>("st_date", "日均补货时间：")),
      em_bhdays(add<EditMask>("em_bhdays", EditMask::Type::String, "xxxxx")),
      st_day(add<host::ui::StaticText>("st_day", "天")),
      st_cycleday(add<host::ui::StaticText>("st_cycleday", "天")),
      cb_retrieve(add<host::ui::CommandButton>("cb_retrieve", "检索数据(&R)")),
      rb_stock(add<host::ui::RadioButton>("rb_stock", "库存报警补货(&T)")),
      rb_sale(add<host::ui::RadioButton>("rb_sale", "日均销量补货(&J)")),
      pb_sup(add<host::ui::PictureButton>("pb_sup", "", "bitmap\\select.bmp")),
      cbx_actqty(add<host::ui::CheckBox>("cbx_actqty", "实际数=建议数")),
      st_rjgs(add<host::ui::StaticText>("st_rjgs", "(公式:日均销量*采购周期-当前库存)")),
      st_kubh(add<host::ui::StaticText>("st_kubh", "(公式:最小库存-当前库存)")),
      rb_hand(add<host::ui::RadioButton>("rb_hand", "手工输入补货(&H)")),
      cbx_maxqty(add<host::ui::CheckBox>("cbx_maxqty", "建议数=库存上限")) {
    setInitialState();
    layOut();
    wireEvents();
}

void st_w_auto_purchase::setInitialState() {
    setTitle(kTitle);
    setTag(kTitle);
    for (host::ui::StaticText* label :
         {&st_1, &st_branch, &st_cls, &st_brand, &st_advqty, &st_stock, &st_sup, &st_cycle,
          &st_date, &st_day, &st_cycleday, &st_rjgs, &st_kubh}) {
        label->setEnabled(false);
    }
    st_rjgs.setVisible(false);
    st_kubh.setVisible(false);
    rb_stock.setTag("(公式:最小库存-当前库存)");
    rb_sale.setTag("(公式:日均销量*采购周期-当前库存)");
    rb_hand.setTag("(公式:补货数量=手工输入补货数量)");
    gb_way.addButton(rb_stock);
    gb_way.addButton(rb_sale);
    gb_way.addButton(rb_hand);
    gb_sort.addButton(rb_item);
    gb_sort.addButton(rb_cls);
    rb_stock.setChecked(true);
    rb_item.setChecked(true);
    ddlb_1.setSorted(true);
    em_bhdays.setText("28");
    cb_edit.setEnabled(false);
    for (host::ui::Control* c :
         std::initializer_list<host::ui::Control*>{&em_cycle, &em_bhdays, &uo_dateto}) {
        c->setEnabled(false);
    }
    dw_1.setDefinition(kTargetView);
}

void st_w_auto_purchase::layOut() {
    // Upper left the mode group and under it the sort group; to their right
    // the conditions in six rows, then the column of buttons; the grid below.
    gb_way.setGeometry({8, 8, 320, 118});
    rb_stock.setGeometry({20, 32, 150, 24});
    cbx_maxqty.setGeometry({176, 32, 146, 24});
    rb_sale.setGeometry({20, 62, 150, 24});
    rb_hand.setGeometry({20, 92, 150, 24});
    gb_sort.setGeometry({8, 132, 320, 82});
    rb_item.setGeometry({20, 156, 200, 24});
    rb_cls.setGeometry({20, 184, 200, 24});
    gb_findfilter.setGeometry({336, 8, 536, 206});
    const int labelX = 346, fieldX = 420, label2X = 566, field2X = 668;
    auto row = [](int i) { return 30 + i * 29; };
    st_branch.setGeometry({labelX, row(0) + 2, 72, 22});
    ddlb_1.setGeometry({fieldX, row(0), 140, 24});
    st_sup.setGeometry({label2X + 40, row(0) + 2, 60, 22});
    ddlb_sup.setGeometry({field2X, row(0), 160, 24});
    pb_sup.setGeometry({832, row(0), 30, 24});
    st_cls.setGeometry({labelX, row(1) + 2, 72, 22});
    em_cls.setGeometry({fieldX, row(1), 408, 24});
    pb_cls.setGeometry({832, row(1), 30, 24});
    st_brand.setGeometry({labelX, row(2) + 2, 72, 22});
    em_brand.setGeometry({fieldX, row(2), 408, 24});
    pb_brand.setGeometry({832, row(2), 30, 24});
    st_stock.setGeometry({labelX, row(3) + 2, 72, 22});
    em_stock.setGeometry({fieldX, row(3), 120, 24});
    st_cycle.setGeometry({label2X, row(3) + 2, 100, 22});
    em_cycle.setGeometry({field2X, row(3), 120, 24});
    st_cycleday.setGeometry({792, row(3) + 2, 24, 22});
    st_advqty.setGeometry({labelX, row(4) + 2, 72, 22});
    em_advqty.setGeometry({fieldX, row(4), 120, 24});
    st_date.setGeometry({label2X, row(4) + 2, 100, 22});
    em_bhdays.setGeometry({field2X, row(4), 120, 24});
    st_day.setGeometry({792, row(4) + 2, 24, 22});
    st_1.setGeometry({labelX, row(5) + 2, 100, 22});
    uo_dateto.setGeometry({448, row(5), 180, 24});
    st_rjgs.setGeometry({labelX, row(5) + 2, 10, 22});
    st_kubh.setGeometry({labelX, row(5) + 2, 10, 22});
    int by = 10;
    for (host::ui::CommandButton* b : {&cb_retrieve, &cb_exec, &cb_edit, &cb_exit}) {
        b->setGeometry({884, by, 116, 30});
        by += 36;
    }
    cbx_actqty.setGeometry({884, by + 4, 120, 24});
    dw_1.setGeometry({8, 222, 1000, 480});
    // The Tab key's order; the mode radio buttons and the two check boxes
    // are no tab stops.
    int tab = 10;
    for (host::ui::Control* c : std::initializer_list<host::ui::Control*>{
             &ddlb_1, &cb_retrieve, &dw_1, &ddlb_sup, &cb_exit, &cb_edit, &em_cls, &pb_cls, &pb_sup,
             &em_brand, &pb_brand, &em_advqty, &em_stock, &em_bhdays, &em_cycle, &uo_dateto,
             &rb_cls, &rb_item, &cb_exec}) {
        c->setTabOrder(tab);
        tab += 10;
    }
}

void st_w_auto_purchase::wireEvents() {
    ddlb_1.onSelectionChanged = [this](int) { wf_get_branch(); };
    rb_stock.onClicked = [this] { wf_set_mode(rb_stock); };
    rb_sale.onClicked = [this] { wf_set_mode(rb_sale); };
    rb_hand.onClicked = [this] { wf_set_mode(rb_hand); };
    cb_retrieve.onClicked = [this] { wf_get_condition(); };
    em_cycle.onModified = [this] { em_cycle_modified(); };
    cbx_actqty.onClicked = [this] { cbx_actqty_clicked(); };
    cb_exec.onClicked = [this] { cb_exec_clicked(); };
    cb_edit.onClicked = [this] { wf_open_sheet(is_sheetno); };
    cb_exit.onClicked = [this] { close(); };
    pb_cls.onClicked = [this] {
        const std::string chosen = wf_cls_select("0");
        if (!chosen.empty()) em_cls.setText(chosen + ",");
    };
    pb_brand.onClicked = [this] {
        const std::string chosen = wf_cls_select("i");
        if (!chosen.empty()) em_brand.setText(chosen);
    };
    pb_sup.onClicked = [this] { wf_cls_select("s"); };
    dw_1.onItemChanged = [this](long row, const std::string& column, const std::string& data) {
        return dw_1_itemchanged(row, column, data);
    };
    dw_1.onKey = [this](int keyCode) { return dw_1_key(keyCode); };
    dw_1.onRButtonDown = [this](long, const std::string&) { return dw_1_rbuttondown(); };
    events().on("ue_insert", [this] { ue_insert(); });
    events().on("ue_delete", [this] { ue_delete(); });
    // The host's sort, find and filter dialogs work on dw_1 in every mode.
    events().on("ue_sort", [this] { host::app::openGridDialog(*this, "pub_w_dw_sort", dw_1); });
    events().on("ue_query", [this] { host::app::openGridDialog(*this, "pub_w_dw_find", dw_1); });
    events().on("ue_filter", [this] { host::app::openGridDialog(*this, "pub_w_dw_filter", dw_1); });
}

std::optional<Value> st_w_auto_purchase::variable(std::string_view name) const {
    const std::string n = host::asciiLower(name);
    if (n == "is_branch") return Value(is_branch);
    if (n == "is_sheetno") return Value(is_sheetno);
    if (n == "is_lastcol") return Value(is_lastcol);
    if (n == "is_initsup") return Value(is_initsup);
    if (n == "il_supindex") return Value(static_cast<int64_t>(il_supindex));
    return std::nullopt;
}

void st_w_auto_purchase::bindGrid() {
    if (!dw_1.hasGrid()) return;
    dw_1.grid().setTransaction(&sqlca());
    const host::ui::Clock* clock = &context().clock();
    dw_1.grid().setClock([clock] { return clock->now(); });
}

void st_w_auto_purchase::onOpen(const host::ui::Message&) {
    // An operator without the right is told why and the window closes: no
    // order can be written.
    if (!host::app::openingGranted(*this)) {
        close();
        return;
    }
    wf_open_init();
    wf_get_branch();
    bindGrid();
}

int st_w_auto_purchase::wf_open_init() {
    is_branch = host().gvar.g_branch_no;
    ddlb_1.addItem(kAllBranches);
    const int all = ddlb_sup.addItem(kNoSupplier);
    ddlb_sup.selectItem(all);
    uo_dateto.setValue(context().clock().now());
    return 1;
}

std::string st_w_auto_purchase::wf_get_branch() {
    if (ddlb_1.totalItems() < 2) {
        host::services::Warehouses warehouses(sqlca());
        const host::Result<std::vector<host::services::Warehouses::Entry>> all = warehouses.all();
        // A list that cannot be read is said; the choice of all warehouses
        // stays alone and no warehouse is chosen.
        if (!all) {
            messageBox(all.status().withContext("读取仓库列表失败：").message(),
                       host::ui::Icon::StopSign);
            return "";
        }
        for (const host::services::Warehouses::Entry& w : *all)
            ddlb_1.addItem("[" + w.branch + "]\t" + w.name);
        const host::Result<std::optional<std::string>> name = warehouses.name(is_branch);
        // The operator's own warehouse is chosen at first; its name that
        // cannot be read is said and none is chosen.
        if (!name) {
            messageBox(name.status().withContext("读取仓库[" + is_branch + "]失败：").message(),
                       host::ui::Icon::StopSign);
            return "";
        }
        if (!name->has_value()) return "";
        std::string text = "[" + is_branch + "]\t" + **name;
        const int index = ddlb_1.findItem(text);
        if (index > 0) ddlb_1.selectItem(index);
        return text;
    }
    const std::string text = host::trimBlanks(ddlb_1.text());
    if (text.empty()) return "";
    is_branch = entryCode(text);
    return is_branch;
}

void st_w_auto_purchase::wf_set_mode(host::ui::RadioButton& mode) {
    if (!mode.checked()) return;
    const bool stock = &mode == &rb_stock;
    const bool sale = &mode == &rb_sale;
    const bool hand = &mode == &rb_hand;
    dw_1.setDefinition(stock ? kTargetView : sale ? kSalesView : kHandView);
    bindGrid();
    for (host::ui::Control* c : std::initializer_list<host::ui::Control*>{
             &em_cls, &em_brand, &em_stock, &em_advqty, &cb_retrieve, &cbx_actqty}) {
        c->setEnabled(!hand);
    }
    cbx_maxqty.setEnabled(stock);
    em_cycle.setEnabled(sale);
    em_bhdays.setEnabled(sale);
    uo_dateto.setEnabled(sale);
    // Enter's last column is that of the view now shown; the rows are new: a
    // new order walk, no filter of an earlier retrieval.
    is_lastcol.clear();
    is_retrieved_branch.clear();
    is_base_filter.clear();
    is_advice_filter.clear();
    startWalk();
    if (hand && dw_1.hasGrid()) dw_1.grid().insertRow(0);
}

void st_w_auto_purchase::onResize(int width, int height) {
    dw_1.setGeometry(
        {dw_1.geometry().x, dw_1.geometry().y, std::max(0, width - 16), std::max(0, height - 230)});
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

int st_w_auto_purchase::wf_pos_column(host::ui::GridControl& adw_check,
                                      const std::string& as_column, long al_row,
                                      const std::string& as_data, const Value& ad_data,
                                      const std::string& as_flag, const Value& adt_data) {
    if (al_row < 1 || !adw_check.hasGrid()) return -1;
    return setColumnByFlag(adw_check.grid(), as_column, al_row, as_data, ad_data, as_flag,
                           adt_data);
}

Value st_w_auto_purchase::wf_col_value(long al_row, const std::string& as_column) const {
    if (al_row < 1 || !dw_1.hasGrid()) return Value(-1);
    return columnText(dw_1.grid(), al_row, as_column);
}

}  // namespace replenishment
