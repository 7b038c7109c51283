// The count sheet window: building, opening, new and delete, toolbar routing,
// the grids' update gates and focus handling, the footer amount.

#include "stockcheck/ic_w_check_form.h"

#include <cctype>

#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/stored_sheet.h"

namespace stockcheck {
namespace {

using host::Value;

}  // namespace

ic_w_check_form::ic_w_check_form(host::ui::Context& context)
    : pub_w_sheetno_input(context, kClassName),
      uo_statusbar(add<host::ui::StatusBar>("uo_statusbar")),
      dw_already(add<host::ui::GridControl>("dw_already")),
      dw_stock(add<host::ui::GridControl>("dw_stock")),
      dw_zhuangui(add<host::ui::GridControl>("dw_zhuangui")) {
    setTitle(check_text::kSheetName);
    setTag(check_text::kSheetName);

    // The views are fixed: no handler changes them.
    dw_1.setDefinition(kHeaderView);
    dw_2.setDefinition(kLineView);
    dw_already.setDefinition(kAlreadyView);
    dw_stock.setDefinition(kStockView);
    dw_zhuangui.setDefinition(kCounterItemsView);
    for (host::ui::GridControl* work : {&dw_already, &dw_stock, &dw_zhuangui}) {
        work->setVisible(false);
        work->setLiveScroll(true);
    }

    // The header is not written without a warehouse; the lines always are.
    dw_1.onUpdateStart = [this] { return headerUpdateStart(); };
    dw_2.onUpdateStart = [] { return 0L; };
    // Leaving the header takes in what is being typed there at once, so the
    // header's rules run before another control acts on the row.
    dw_1.onLoseFocus = [this, inherited = dw_1.onLoseFocus] {
        if (inherited) inherited();
        dw_1.acceptText();
    };
    dw_2.onItemFocusChanged = [this, inherited = dw_2.onItemFocusChanged](
                                  long row, const std::string& column) {
        if (inherited) inherited(row, column);
        if (row >= 1) wf_amount_set();
    };

    events().on("ue_update", [this] { ue_update(); });
    events().on("ue_pdlock", [this] { ue_pdlock(); });
    events().on("ue_pdunlock", [this] { ue_pdunlock(); });
    events().on("ue_other3", [this] { ue_other3(); });
    // The toolbar's spare commands run the window's events at once.
    uo_1.events().on("ue_other2", [this] { raiseEvent("ue_update"); });
    uo_1.events().on("ue_other3", [this] { raiseEvent("ue_other3"); });
    // The header's warehouse change and its three buttons.
    wireHeader();
    // Count lines: item-changed, import, item choice, posted tab.
    wireLineEntry();
}

void ic_w_check_form::onOpen(const host::ui::Message& param) {
    is_sheetno = gfunc().pub_f_xsubs(param.stringParm, "/", 1);
    is_sheettype = gfunc().pub_f_xsubs(param.stringParm, "/", 2);
    is_sheetname = title();
    is_tempname = check_text::kLayoutTemplate;
    // Whatever kind the parameter names, the window saves count sheets.
    is_sheetcode = check_text::kSheetKind;

    if (!wf_checkdate()) {
        close();
        return;
    }
    if (wf_oper_grant(1) != 1) {
        messageBox(check_text::noRight(is_sheetname), host::ui::Icon::StopSign);
        close();
        return;
    }

    const std::string sheet = host::trimBlanks(is_sheetno);
    is_optype = (sheet.empty() || sheet == "''") ? "ADD" : "MOD";
    if (is_optype == "ADD") is_sheetno.clear();

    if (wf_data_init("branch_no") == 0) return;
    is_branch_no = gvar().g_branch_no;

    for (host::ui::GridControl* work : {&dw_already, &dw_stock, &dw_zhuangui}) {
        if (!work->hasGrid()) continue;
        work->grid().setTransaction(&sqlca());
        const host::ui::Clock* clock = &context().clock();
        work->grid().setClock([clock] { return clock->now(); });
    }
    wf_open_init();

    if (host::asciiUpper(is_optype) == "ADD") {
        const long row = dw_1.row();
        if (row < 1) return;
        applyNewDefaults(row);
        wf_textset("branch_no", is_branch_no);
    } else {
        if (dw_1.hasGrid() && dw_1.grid().rowCount() >= 1) {
            auto& header = dw_1.grid();
            is_branch_no = header.getItemString(1, "branch_no");
            // A reopened sheet is in entry mode, and its radio buttons say so;
            // the mode is never stored, so the row stays unchanged.
            if (header.getItemString(1, "check_flag").empty()) {
                header.setItem(1, "check_flag", Value("0"));
                header.setItemStatus(1, "check_flag", host::dataview::Buffer::Primary,
                                     host::dataview::RowStatus::NotModified);
            }
        }
        setHeaderButton("cb_notcheck", false);
        setHeaderButton("cb_compare", false);
        setHeaderButton("cb_recheck_sysstock", false);
    }
    wf_amount_set();
    showStockLock();
}

void ic_w_check_form::onActivate() {
    pub_w_sheetno_input::onActivate();
    if (isOpen()) showStockLock();
}

void ic_w_check_form::applyNewDefaults(long row) {
    if (!dw_1.hasGrid()) return;
    auto& header = dw_1.grid();
    header.setItem(row, "oper_date", Value(context().clock().now()));
    header.setItem(row, "oper_id", Value(gvar().operinfo.operid));
    header.setItem(row, "check_date", Value(context().clock().now()));
    header.setItem(row, "branch_no", Value(is_branch_no));
}

void ic_w_check_form::setHeaderButton(const char* button, bool visible) {
    if (!dw_1.hasGrid()) return;
    dw_1.grid().modify(std::string(button) + ".visible='" + (visible ? "1'" : "0'"));
}

void ic_w_check_form::ue_new() {
    // The ancestor empties the grids, drops the sheet number and returns to
    // "ADD" with a fresh header row.
    pub_w_sheetno_input::ue_new();
    const long row = dw_1.row();
    if (row < 1) return;
    applyNewDefaults(row);
    wf_textset("branch_no", is_branch_no);
    setHeaderButton("cb_notcheck", true);
    setHeaderButton("cb_compare", true);
    // After 删单 too: the sheet deleted may have been the last one to approve.
    showStockLock();
}

void ic_w_check_form::ue_delsheet() {
    wf_delete_sheet("ic_t_check_detail", "ic_t_check_master");
}

host::app::pub_w_sheetno_input::StoredDocument ic_w_check_form::wf_stored_as_retrieved() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1)
        return StoredDocument::AsRetrieved;
    const long row = dw_1.row() > 0 ? dw_1.row() : 1;
    switch (compareStoredSheet(sqlca(), is_sheetno, dw_1.grid(), row, dw_2.grid(),
                               SheetCompared::AsRetrieved)) {
        case StoredSheet::Same:
            return StoredDocument::AsRetrieved;
        case StoredSheet::Different:
            return StoredDocument::Changed;
        case StoredSheet::Failed:
            break;
    }
    return StoredDocument::ReadFailed;
}

void ic_w_check_form::ue_update() {
    wf_check_bak();
}

long ic_w_check_form::headerUpdateStart() {
    return wf_space_check(dw_1, "branch_no", check_text::kWarehouseLabel) == -1 ? 1 : 0;
}

int ic_w_check_form::wf_amount_set() {
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return -1;
    const long row = dw_2.row();
    if (row < 1) return -1;
    const std::optional<host::Decimal> total = dw_2.grid().getItemDecimal(row, "c_total_amount");
    if (total && !total->isZero()) wf_sheet_amount(check_text::kCurrency, *total);
    return 1;
}

std::optional<Value> ic_w_check_form::variable(std::string_view name) const {
    if (name == "is_sheetno") return Value(is_sheetno);
    if (name == "is_sheettype") return Value(is_sheettype);
    if (name == "is_sheetname") return Value(is_sheetname);
    if (name == "is_tempname") return Value(is_tempname);
    if (name == "is_optype") return Value(is_optype);
    if (name == "is_branch_no") return Value(is_branch_no);
    if (name == "is_sumqty") return Value(is_sumqty);
    if (name == "ib_pdj_import") return Value(ib_pdj_import);
    if (name == "ib_interrupt") return Value(ib_interrupt);
    // The status bar's two parts: the stock lock's state and how it ends.
    if (name == "status_lock") return Value(uo_statusbar.partText(1));
    if (name == "status_lock_end") return Value(uo_statusbar.partText(2));
    return std::nullopt;
}

}  // namespace stockcheck
