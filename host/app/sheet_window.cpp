/*
 * Provides the shared behaviour of document sheet windows: dw_1 holds the header, dw_2 the lines,
 * dw_3 the amount text, the hidden dw_4 the import buffer, and uo_1 the toolbar. The constructor
 * routes toolbar and window events to the handlers, and wf_open_init either retrieves the stored
 * document by is_sheetno or starts a new one. After each round of events, onEventsDone adjusts the
 * toolbar and, once per new document, stores a snapshot of its contents. wf_save checks the
 * values, asks wf_update, calls saveSheet, and then switches the window to "MOD" with the returned
 * number. Collector imports go through WindowCollectorSheet, which feeds one line at a time back
 * to the window.
 */
#include "host/app/sheet_window.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/app/changed_elsewhere.h"
#include "host/app/collector_import.h"
#include "host/app/document_changes.h"
#include "host/app/sheet_save.h"
#include "host/app/unstorable_value.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/partners.h"
#include "host/services/stock_shortage.h"
#include "host/services/text_helpers.h"
#include "host/services/warehouses.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/keys.h"
#include "host/ui/line_entry_keys.h"
#include "host/ui/ui_port.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

// The definition is checked first, so columnIndex is never asked of a grid without one.
bool hasColumn(const dataview::ResultGrid& g, std::string_view column) {
    return g.hasDefinition() && g.columnIndex(column) >= 0;
}

// Button 14: the host's list of stored documents of the window's kind
// (pub_w_sheet_browse), to open another one.
constexpr int kBrowseButton = 14;

// An approved document: the "已审核" stamp on the header, both grids
// read-only, and of the toolbar only what still applies (new, print, find,
// sort, exit, browse) enabled.
// The commands an approved document no longer takes.
constexpr int kNotForApproved[] = {SheetToolbar::kSave,      SheetToolbar::kApprove,
                                   SheetToolbar::kDelete,    SheetToolbar::kEdit,
                                   SheetToolbar::kInsertRow, SheetToolbar::kDeleteRow,
                                   SheetToolbar::kSelect,    SheetToolbar::kImport};

// Locks both grids, turns off every command listed in kNotForApproved, and stamps the header with
// "已审核". onEventsDone keeps those commands off for as long as the stamp stays.
void showApproved(pub_w_sheetno_input& w) {
    w.dw_1.setReadOnly(true);
    w.dw_2.setReadOnly(true);
    for (int button : kNotForApproved) w.uo_1.uf_cb_enabled(button, false);
    w.dw_1.uf_mark(true, "已审核", "2");
}

// The first column of `grid` that takes typing: the lowest tab order.
int firstTypedColumn(const dataview::ResultGrid& grid) {
    // A tab order of 0 means the column takes no typing. The result is a 0-based index, or -1 when
    // there is none. For example, tab orders 0, 20 and 10 give index 2.
    const auto& columns = grid.definition().columns;
    int best = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int tab = columns[i].tabOrder;
        if (tab > 0 && (best < 0 || tab < columns[static_cast<size_t>(best)].tabOrder))
            best = static_cast<int>(i);
    }
    return best;
}

// Maps control names to toolbar button numbers for numberOf. The browse button is not listed, so
// its name maps to 0.
struct NamedButton {
    std::string_view name;
    int number;
};
constexpr NamedButton kNamedButtons[] = {
    {"cb_new", SheetToolbar::kNew},         {"cb_save", SheetToolbar::kSave},
    {"cb_approve", SheetToolbar::kApprove}, {"cb_delete", SheetToolbar::kDelete},
    {"cb_edit", SheetToolbar::kEdit},       {"cb_delrow", SheetToolbar::kDeleteRow},
    {"cb_print", SheetToolbar::kPrint},     {"cb_select", SheetToolbar::kSelect},
    {"cb_import", SheetToolbar::kImport},   {"cb_find", SheetToolbar::kFind},
    {"cb_sort", SheetToolbar::kSort},       {"cb_restore", SheetToolbar::kRestore},
    {"cb_exit", SheetToolbar::kExit},
};

// The window as the collector import sees it: the line is handed over in
// is_import_itemno and il_check_qty through the window's ue_update_detail.
class WindowCollectorSheet : public CollectorSheet {
  public:
    explicit WindowCollectorSheet(pub_w_sheetno_input& w) : w_(w) {}
    // A lookup by item number. A failed read is passed on as its status instead of being reported
    // as an unknown item.
    Result<bool> isItem(const std::string& code) override {
        const Result<std::optional<services::ItemInfo>> found =
            services::ItemLookup(w_.sqlca()).find(code, services::ItemCodeKind::ItemNo, {});
        if (!found) return found.status();
        return found->has_value();
    }
    void tell(const std::string& text, ui::Icon icon) override { w_.messageBox(text, icon); }
    dataview::ResultGrid* lineGrid() override {
        return w_.dw_2.hasGrid() ? &w_.dw_2.grid() : nullptr;
    }
    dataview::ResultGrid* importBuffer() override {
        // dw_4 gets its definition on first use. If that fails there is no import buffer and a
        // null pointer is returned.
        if (!w_.dw_4.hasGrid() && !w_.dw_4.setDefinition(kImportBuffer)) return nullptr;
        return &w_.dw_4.grid();
    }
    Functions& functions() override { return w_.gfunc(); }
    [[nodiscard]] bool isOpen() const override { return w_.isOpen(); }
    // The line is passed through the two window fields and ue_update_detail. yield lets that
    // line's posted work run first, so the next line does not overwrite the fields before they are
    // read.
    void handLine(const std::string& code, const Decimal& qty) override {
        w_.is_import_itemno = code;
        w_.il_check_qty = qty;
        w_.raiseEvent("ue_update_detail");
        w_.yield();  // the line's posted work runs before the next line
    }
    // The fields are cleared once all lines are handed over, so a later ue_update_detail does not
    // find a stale item.
    void handingDone() override {
        w_.is_import_itemno.clear();
        w_.il_check_qty = Decimal();
    }
    // wf_import_detail_tot is run through runEvent with the range begin to end.
    void imported(long begin, long end) override {
        w_.runEvent([&] { return w_.wf_import_detail_tot(begin, end); });
    }

  private:
    pub_w_sheetno_input& w_;
};

}  // namespace

SheetToolbar::SheetToolbar(std::string name) : ui::Toolbar(std::move(name)) {
    // Each button gets a number, a label, the event it raises and a name. The import button raises
    // ue_update_detail, which the constructor routes to wf_import_collector.
    addButton(kNew, "新单", "ue_new", "new");
    addButton(kSave, "保存", "ue_save", "save");
    addButton(kApprove, "审核", "ue_approve", "approve");
    addButton(kDelete, "删单", "ue_delsheet", "delete");
    addButton(kEdit, "编辑", "ue_edit", "edit");
    addButton(kInsertRow, "插行", "ue_insert", "insert_row");
    addButton(kDeleteRow, "删行", "ue_delete", "delete_row");
    addButton(kPrint, "打印", "ue_print", "print");
    addButton(kSelect, "选择商品", "ue_other2", "select");
    addButton(kImport, "导入", "ue_update_detail", "import");
    addButton(kFind, "查找", "ue_query", "find");
    addButton(kSort, "排序", "ue_sort", "sort");
    addButton(kRestore, "恢复库存", "ue_other3", "restore");
    addButton(kExit, "退出", "ue_exit", "exit");
    addButton(kBrowseButton, "单据查询", "ue_browse", "browse");
}

// A linear scan of kNamedButtons; an unknown name gives 0.
int SheetToolbar::numberOf(std::string_view buttonName) {
    for (const auto& b : kNamedButtons) {
        if (b.name == buttonName) return b.number;
    }
    return 0;
}

void SheetGrid::uf_mark(bool on, std::string text, std::string style) {
    // Turning the mark off also clears its text and style, so a later marked() reads false with
    // nothing left over.
    marked_ = on;
    markText_ = on ? std::move(text) : std::string();
    markStyle_ = on ? std::move(style) : std::string();
}

pub_w_sheetno_input::pub_w_sheetno_input(ui::Context& context, std::string className)
    : ui::Window(context, std::move(className), ui::WindowKind::Sheet),
      uo_1(add<SheetToolbar>("uo_1")),
      dw_1(add<SheetGrid>("dw_1")),
      dw_2(add<SheetGrid>("dw_2")),
      dw_3(add<SheetGrid>("dw_3")),
      dw_4(add<SheetGrid>("dw_4")) {
    // dw_4 is only the collector import's buffer and is never shown.
    dw_4.setVisible(false);
    events().on("ue_new", [this] { ue_new(); });
    events().on("ue_save", [this] { ue_save(); });
    events().on("ue_approve", [this] { ue_approve(); });
    events().on("ue_delsheet", [this] { ue_delsheet(); });
    events().on("ue_insert", [this] { ue_insert(); });
    events().on("ue_delete", [this] { ue_delete(); });
    // These handlers are registered on the toolbar's own events, so exit, confirm and import
    // clicks arrive there. ue_confirm is passed on as the window's ue_approve.
    uo_1.events().on("ue_exit", [this] { close(); });
    uo_1.events().on("ue_confirm", [this] { raiseEvent("ue_approve"); });
    uo_1.events().on("ue_update_detail", [this] { wf_import_collector(*this); });
    // ue_import on the window clicks the import button, so both go the same path to
    // wf_import_collector.
    events().on("ue_import", [this] { uo_1.click(SheetToolbar::kImport); });
    dw_2.onKey = [this](int keyCode) { return lineKey(keyCode); };
    events().on("ue_browse", [this] {
        // The browse kind comes from is_sheettype, or from is_sheetcode when that is empty,
        // trimmed and upper-cased. Nothing opens without a frame or with an empty kind.
        const std::string kind =
            asciiUpper(trimBlanks(is_sheettype.empty() ? is_sheetcode : is_sheettype));
        if (this->context().hasFrame() && !kind.empty())
            this->context().frame().open("pub_w_sheet_browse", ui::Message(kind));
    });
}

void pub_w_sheetno_input::bindGrids() {
    // Binding is repeated before each open and save, so a grid defined after construction also
    // writes through sqlca() and reads the context's clock.
    for (SheetGrid* g : {&dw_1, &dw_2, &dw_3, &dw_4}) {
        if (!g->hasGrid()) continue;
        g->grid().setTransaction(&sqlca());
        const ui::Clock* clock = &context().clock();
        g->grid().setClock([clock] { return clock->now(); });
    }
}

// Rights are asked of the host under this window's class name.
int pub_w_sheetno_input::wf_oper_grant(int right) {
    return host().wf_oper_grant(className(), right);
}

// Returns kCodeKnown for an empty code, an unhandled column or a missing header grid. Otherwise
// the code's name is looked up: "sup_no" shows in t_supcust_t as a 供应商, and "branch_no" shows in
// t_branch_t as a 仓库.
std::string pub_w_sheetno_input::wf_textset(const std::string& column, const std::string& value) {
    const std::string code = trimBlanks(value);
    if (code.empty() || !dw_1.hasGrid()) return kCodeKnown;
    std::string nameColumn, what;
    Result<std::optional<std::string>> name = std::optional<std::string>();
    if (column == "branch_no" || column == "d_branch_no") {
        nameColumn = column == "branch_no" ? "t_branch_t" : "t_d_branch_t";
        what = "仓库";
        name = services::Warehouses(sqlca()).name(code);
    } else if (column == "sup_no" || column == "customer_no" || column == "supcust_no") {
        nameColumn = "t_supcust_t";
        what = column == "customer_no" ? "客户" : "供应商";
        name = services::Partners(sqlca()).name(code);
    } else {
        return kCodeKnown;
    }
    // A name that cannot be read is said; the code is not taken.
    if (!name) {
        messageBox(name.message(), ui::Icon::StopSign);
        return kCodeUnknown;
    }
    // The read succeeded but found no name, so the code is refused as unknown.
    if (!*name) {
        messageBox(what + "编码[" + code + "]不存在！", ui::Icon::Exclamation);
        return kCodeUnknown;
    }
    long row = dw_1.row();
    if (row > 0 && hasColumn(dw_1.grid(), nameColumn)) {
        dw_1.grid().setItem(row, nameColumn, Value(**name));
        // A display name is not a change of the document.
        dw_1.grid().setItemStatus(row, nameColumn, dataview::Buffer::Primary,
                                  dataview::RowStatus::NotModified);
    }
    return kCodeKnown;
}

int pub_w_sheetno_input::wf_data_init(const std::string& codeColumns) {
    if (!dw_1.hasGrid()) return 1;
    // Falls back to row 1 when the header has no current row; a header with no rows is left
    // untouched.
    const long row = dw_1.row() > 0 ? dw_1.row() : 1;
    if (row > dw_1.grid().rowCount()) return 1;
    for (int64_t i = 1;; ++i) {
        // Pieces are numbered from 1 and the loop stops at the first blank one, so
        // "branch_no//sup_no" never reaches sup_no. Names that are not columns are skipped.
        std::string column = trimBlanks(services::xsubs(codeColumns, "/", i));
        if (column.empty()) break;
        if (!hasColumn(dw_1.grid(), column)) continue;
        wf_textset(column, services::str2str(dw_1.grid().getItem(row, column)));
    }
    return 1;
}

void pub_w_sheetno_input::wf_set_amount() {
    Decimal amount;
    if (dw_2.hasGrid() && dw_2.grid().rowCount() > 0) {
        auto& g = dw_2.grid();
        if (g.columnIndex("c_total_amount") >= 0) {
            amount = g.getItemDecimal(1, "c_total_amount").value_or(Decimal());
        } else if (g.columnIndex("sub_amount") >= 0) {
            for (long r = 1; r <= g.rowCount(); ++r) {
                amount += g.getItemDecimal(r, "sub_amount").value_or(Decimal());
            }
        }
    }
    wf_sheet_amount("RMB", amount);
}

void pub_w_sheetno_input::wf_sheet_amount(const std::string& currency, const Decimal& amount) {
    id_sheet_amount = amount;
    // For example, 12.5 shows as "RMB 12.50"; id_sheet_amount keeps the unrounded value.
    dw_3.setText(currency + " " + amount.toString(2));
}

int pub_w_sheetno_input::wf_space_check(ui::GridControl& dw, const std::string& column,
                                        const std::string& label) {
    if (!dw.hasGrid()) return -1;
    long row = dw.row() > 0 ? dw.row() : 1;
    // A grid with no rows counts as empty. The message is shown, but there is no cell to move the
    // focus to.
    if (row > dw.grid().rowCount() || trimBlanks(dw.grid().getItemString(row, column)).empty()) {
        messageBox("‘" + label + "’不能为空！", ui::Icon::Exclamation);
        if (row <= dw.grid().rowCount()) {
            dw.setColumn(column);
            dw.setFocus();  // the operator fills it in next
        }
        return -1;
    }
    return 1;
}

void pub_w_sheetno_input::wf_open_init() {
    bindGrids();
    // A new document resets both grids, starts one header row and disables Approve. newStarted_
    // asks onEventsDone to take the baseline snapshot once the current events finish.
    if (asciiUpper(is_optype) == "ADD") {
        if (dw_2.hasGrid()) dw_2.grid().reset();
        if (dw_1.hasGrid()) {
            dw_1.grid().reset();
            dw_1.setRow(dw_1.grid().insertRow(0));
        }
        uo_1.uf_cb_enabled(SheetToolbar::kApprove, false);
        newStarted_ = true;
        return;
    }
    // A stored document is retrieved by is_sheetno. Save stays off until onEventsDone finds a
    // change, and an approve_flag of "1" on header row 1 locks the window.
    if (dw_1.hasGrid()) dw_1.retrieve({Value(is_sheetno)});
    if (dw_2.hasGrid()) dw_2.retrieve({Value(is_sheetno)});
    uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    if (dw_1.hasGrid() && dw_1.grid().rowCount() >= 1 && hasColumn(dw_1.grid(), "approve_flag") &&
        trimBlanks(dw_1.grid().getItemString(1, "approve_flag")) == "1")
        showApproved(*this);
}

bool pub_w_sheetno_input::hasUnsavedChanges() const {
    // Only the header and lines count; rows deleted from the lines are changes too.
    for (const SheetGrid* g : {&dw_1, &dw_2}) {
        if (!g->hasGrid() || !g->grid().hasDefinition()) continue;
        if (g->grid().modifiedCount() > 0 || g->grid().deletedCount() > 0) return true;
    }
    return false;
}

namespace {

std::string gridContents(const SheetGrid& control) {
    // Each grid starts with a marker and its row and deleted counts before the values, so removing
    // a line changes the text even when the remaining values match. A grid without a definition
    // adds only the marker.
    std::string out(1, '\x1e');
    if (!control.hasGrid() || !control.grid().hasDefinition()) return out;
    const dataview::ResultGrid& grid = control.grid();
    out += std::to_string(grid.rowCount()) + '/' + std::to_string(grid.deletedCount());
    for (long r = 1; r <= grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) out += '\x1f' + grid.getItem(r, c).toString();
    return out;
}

}  // namespace

std::string pub_w_sheetno_input::contents() const {
    return gridContents(dw_1) + gridContents(dw_2);
}

std::string pub_w_sheetno_input::headerContents() const {
    return gridContents(dw_1);
}

void pub_w_sheetno_input::onEventsDone() {
    // After a new document's first events, newStarted_ is cleared so the snapshot is taken once.
    // It also includes whatever those events filled in.
    if (isOpen()) opened_ = true;
    // A new document as it was started: what 删单 compares with.
    if (newStarted_) {
        newStarted_ = false;
        newContents_ = contents();
        newHeader_ = headerContents();
        newTaken_ = true;
    }
    // An approved document: only the commands that still apply.
    if (dw_1.marked()) {
        for (int button : kNotForApproved) uo_1.uf_cb_enabled(button, false);
        return;
    }
    // The line commands follow the line grid: a line to delete, typing taken.
    if (dw_2.hasGrid() && dw_2.grid().hasDefinition()) {
        uo_1.uf_cb_enabled(SheetToolbar::kInsertRow, !dw_2.readOnly());
        uo_1.uf_cb_enabled(SheetToolbar::kDeleteRow,
                           !dw_2.readOnly() && dw_2.grid().rowCount() > 0);
    }
    // A new document keeps Save as the window sets it.
    if (asciiUpper(is_optype) != "MOD") return;
    if (dw_1.marked() || dw_1.readOnly() || uo_1.isEnabled(SheetToolbar::kSave)) return;
    if (hasUnsavedChanges()) uo_1.uf_cb_enabled(SheetToolbar::kSave, true);
}

int pub_w_sheetno_input::wf_check_qnty(const std::string& branch, const std::string& item,
                                       const Decimal& qty) {
    // A stock that cannot be read is reported and treated like a shortage (0), so the check does
    // not pass unread.
    const Result<Decimal> read = gfunc().pub_f_get_item_stock(branch, item);
    if (!read) {
        messageBox(read.message(), ui::Icon::StopSign);
        return 0;
    }
    const Decimal stock = *read;
    // For example, a stock of 5 passes a quantity of 5 but refuses 8 with the shortage text.
    if (qty <= stock) return 1;
    messageBox(services::stockShortageText(services::StockShortage{item, stock, qty}),
               ui::Icon::Exclamation);
    return 0;
}

int pub_w_sheetno_input::wf_save_sheet() {
    // A non-empty is_sheetcode is used as it is; otherwise is_sheettype is upper-cased.
    return wf_save(is_sheetcode.empty() ? asciiUpper(is_sheettype) : is_sheetcode);
}

int pub_w_sheetno_input::wf_approve_check(const std::string& branchColumn,
                                          const std::string& itemColumn,
                                          const std::string& qtyColumn) {
    // The branch is read from header row 1, and empty line quantities count as 0. The first item
    // that is short stops the check with 0.
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1) return 0;
    const std::string branch = trimBlanks(dw_1.grid().getItemString(1, branchColumn));
    std::vector<services::StockNeed> shown;
    auto& lines = dw_2.grid();
    for (long r = 1; r <= lines.rowCount(); ++r) {
        shown.push_back({trimBlanks(lines.getItemString(r, itemColumn)),
                         lines.getItemDecimal(r, qtyColumn).value_or(Decimal())});
    }
    for (const services::StockNeed& need : services::neededPerItem(shown)) {
        if (wf_check_qnty(branch, need.item, need.qty) == 0) return 0;
    }
    return 1;
}

Result<std::string> pub_w_sheetno_input::saveSheetData(const SheetSaveRequest& request) {
    // Runs the save on the window's own transaction.
    return saveSheet(sqlca(), request);
}

void pub_w_sheetno_input::showSaveFailure(const Status& failure) {
    // The messages follow the save's status: AlreadyTold has been said by a check, Refused is
    // shown plainly, ChangedElsewhere is described from the stored document, and anything else as
    // a database error.
    switch (failure.code()) {
        case StatusCode::AlreadyTold:
            return;  // a check has shown its own message
        case StatusCode::Refused:
            messageBox(failure.message());
            return;
        case StatusCode::ChangedElsewhere:
            messageBox(changedElsewhereText(failure.message()), ui::Icon::Exclamation);
            return;
        default:
            messageBox("数据保存失败，错误代码为：\n\n" + failure.message(), ui::Icon::StopSign);
    }
}

int pub_w_sheetno_input::wf_save(const std::string& kindIn) {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return -1;
    // Pending typing must be accepted into both grids before anything is checked or written.
    if (dw_1.acceptText() != 1 || dw_2.acceptText() != 1) return -1;
    auto& header = dw_1.grid();
    auto& lines = dw_2.grid();
    // Uses the current header row, else row 1; an empty header ends the save with -1.
    long headerRow = dw_1.row() > 0 ? dw_1.row() : (header.rowCount() > 0 ? 1 : 0);
    if (headerRow < 1) return -1;
    bindGrids();

    // A value of the header or a line its column cannot hold (a number past
    // the column's digits, a text past its length) is refused, naming the
    // field and the line, with the focus on it, before anything is written;
    // the header's totals, computed from the lines as it is written, are
    // refused by its update.
    for (SheetGrid* dw : {&dw_1, &dw_2}) {
        // fitForSave's own refusal is shown as a warning; any other status goes through
        // showSaveFailure.
        if (const Status fits = fitForSave(*this, *dw, sqlca()); !fits) {
            if (fits.code() == StatusCode::Refused)
                messageBox(fits.message(), ui::Icon::Exclamation);
            else
                showSaveFailure(fits);
            return -1;
        }
    }

    // The window's own say on whether its lines may be written.
    if (wf_update() == 0) return -1;

    SheetSaveRequest request;
    request.kind = asciiUpper(trimBlanks(kindIn));
    request.adding = asciiUpper(is_optype) == "ADD";
    request.headerTable = header.definition().update.table;
    request.sheetNo = is_sheetno;
    request.today = context().clock().today();
    request.header = &header;
    request.headerRow = headerRow;
    request.lines = &lines;
    const Result<std::string> saved = saveSheetData(request);
    if (!saved) {
        showSaveFailure(saved.status());
        return -1;
    }
    // saveSheet leaves the row statuses to the caller, so they are reset only after a commit. The
    // returned number is adopted and the window switches to "MOD", so the next save updates this
    // document instead of drawing a new number.
    header.resetUpdate();
    lines.resetUpdate();
    is_sheetno = *saved;
    is_optype = "MOD";
    uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    return 1;
}

std::string pub_w_sheetno_input::changedElsewhereText(const std::string& gridText) {
    std::string what;
    if (dw_1.hasGrid() && dw_2.hasGrid() && dw_1.grid().rowCount() > 0) {
        const long row = dw_1.row() > 0 ? dw_1.row() : 1;
        // Names what changed since the read, when that can be found out; otherwise the grid's own
        // failure text is used.
        what = documentChangesSinceRead(sqlca(), dw_1.grid(), row, dw_2.grid(), stampedBySave());
    }
    return documentChangedElsewhere(what.empty() ? gridText : what);
}

long wf_import_collector(pub_w_sheetno_input& w) {
    const std::optional<std::string> path =
        w.context().ui().fileOpenDialog(kCollectorImportTitle, kCollectorFileFilter);
    // A cancelled dialog or an empty path imports nothing and returns 0.
    if (!path || path->empty()) return 0;
    WindowCollectorSheet sheet(w);
    return importCollectorFile(sheet, *path);
}

services::ShownCopy pub_w_sheetno_input::copyOf(const services::StoredCopyShape& shape,
                                                CopyAs as) const {
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1) return {};
    // Uses the current header row when it is in range, else row 1; with no header row the copy is
    // empty.
    const long row = dw_1.row() > 0 && dw_1.row() <= dw_1.grid().rowCount() ? dw_1.row() : 1;
    return copyOfGrids(dw_1.grid(), row, dw_2.grid(), shape, as);
}

void pub_w_sheetno_input::ue_new() {
    // The grids are unlocked and the stamp is cleared before wf_open_init resets them. The
    // commands that showApproved turned off are then turned on again; Approve is left as
    // wf_open_init set it.
    is_sheetno.clear();
    is_optype = "ADD";
    dw_1.setReadOnly(false);
    dw_2.setReadOnly(false);
    dw_1.uf_mark(false, {}, {});
    wf_open_init();
    for (int button :
         {SheetToolbar::kSave, SheetToolbar::kSelect, SheetToolbar::kEdit, SheetToolbar::kDelete,
          SheetToolbar::kInsertRow, SheetToolbar::kDeleteRow, SheetToolbar::kImport})
        uo_1.uf_cb_enabled(button, true);
    // The lines were reset, so this shows an amount of 0.
    wf_set_amount();
}

void pub_w_sheetno_input::ue_insert() {
    if (!dw_2.hasGrid() || !dw_2.grid().hasDefinition() || dw_2.readOnly()) return;
    dataview::ResultGrid& lines = dw_2.grid();
    // A last line still without anything typed is the one to fill.
    long row = lines.rowCount();
    const int first = firstTypedColumn(lines);
    if (row == 0 || first < 0 ||
        !trimBlanks(lines.getItemString(row, lines.columnName(first))).empty())
        row = lines.insertRow(0);
    dw_2.setRow(row);
    // setColumn counts from 1 while firstTypedColumn counts from 0.
    if (first >= 0) dw_2.setColumn(first + 1);
    dw_2.setFocus();
}

long pub_w_sheetno_input::lineKey(int keyCode) {
    // Returns 0 without a line grid, with a read-only grid, and for keys not listed here.
    if (!dw_2.hasGrid() || !dw_2.grid().hasDefinition() || dw_2.readOnly()) return 0;
    // A line is started at its item code; an empty last line is filled
    // before another is added.
    const ui::LineEntryKeys keys{"item_no", false};
    switch (keyCode) {
        case ui::keys::Enter:
            // A refused value keeps the cursor in its cell.
            if (dw_2.acceptText() != 1) return 1;
            return ui::moveOn(dw_2, ui::lastTabColumn(dw_2), keys) == 1 ? 1 : 0;
        case ui::keys::Tab:
            if (dw_2.acceptText() != 1) return 1;
            return ui::tabAtEnd(dw_2, keys) ? 1 : 0;
        case ui::keys::Down:
            if (dw_2.acceptText() != 1) return 1;
            ui::appendOnDown(dw_2, keys);
            return 0;
        case ui::keys::Insert:
            raiseEvent("ue_insert");
            return 1;
        default:
            return 0;
    }
}

void pub_w_sheetno_input::ue_delete() {
    if (!dw_2.hasGrid() || dw_2.readOnly()) return;
    dataview::ResultGrid& lines = dw_2.grid();
    const long row = dw_2.row();
    if (row < 1 || row > lines.rowCount()) return;
    if (lines.deleteRow(row) != 1) return;
    // The cursor stays at the same position, or moves to the new last line when the last one was
    // deleted. The amount is then recomputed from the remaining lines.
    if (lines.rowCount() > 0) dw_2.setRow(std::min(row, lines.rowCount()));
    wf_set_amount();
}

void pub_w_sheetno_input::ue_approve() {
    // The descendants approve; the ancestor only takes in what is being typed.
    dw_1.acceptText();
    dw_2.acceptText();
}

}  // namespace host::app
