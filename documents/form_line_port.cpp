// The document form's side of the line rules' port: what the rules read of
// the form and what they ask through it.

#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/global.h"
#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"

namespace documents {

// Returns null when `dw_2` has no grid, so callers must check the pointer before use.
host::dataview::ResultGrid* ic_w_sheet_parent_form::FormLinePort::lineGrid() {
    return form_.dw_2.hasGrid() ? &form_.dw_2.grid() : nullptr;
}

// Returns null when `dw_1` has no grid.
host::dataview::ResultGrid* ic_w_sheet_parent_form::FormLinePort::headerGrid() {
    return form_.dw_1.hasGrid() ? &form_.dw_1.grid() : nullptr;
}

long ic_w_sheet_parent_form::FormLinePort::headerRow() const {
    return form_.dw_1.row();
}

// A non-empty `is_sheetcode` takes precedence; otherwise `is_sheettype` is the kind code.
std::string ic_w_sheet_parent_form::FormLinePort::kindCode() const {
    return form_.is_sheetcode.empty() ? form_.is_sheettype : form_.is_sheetcode;
}

// The match is exact, so "yes" or "YES " counts as false.
bool ic_w_sheet_parent_form::FormLinePort::supplierItemsOnly() const {
    return form_.is_popi_checkitem == "YES";
}

std::string ic_w_sheet_parent_form::FormLinePort::setting(std::string_view key) const {
    return form_.appEnv(key);
}

const host::app::Global& ic_w_sheet_parent_form::FormLinePort::gvar() const {
    return form_.gvar();
}

// The date comes from the form context's clock, not read directly from the system.
host::Date ic_w_sheet_parent_form::FormLinePort::today() const {
    return form_.context().clock().today();
}

host::db::Transaction& ic_w_sheet_parent_form::FormLinePort::sqlca() {
    return form_.sqlca();
}

// The form's own message box is used, with its icon, buttons and default button; its answer is
// returned.
int ic_w_sheet_parent_form::FormLinePort::messageBox(const std::string& text, host::ui::Icon icon, host::ui::Buttons buttons,
                     int defaultButton) {
    return form_.messageBox(text, icon, buttons, defaultButton);
}

// The text goes straight to the UI context, titled with the application name. No icon or buttons
// are given and the answer is ignored.
void ic_w_sheet_parent_form::FormLinePort::appMessage(const std::string& text) {
    host::ui::MessageBoxRequest box;
    box.title = form_.gvar().appname;
    box.text = text;
    form_.context().ui().messageBox(box);
}

// The form's `wf_item_info` receives the column, the typed text and `item`, and its answer is
// returned unchanged.
std::string ic_w_sheet_parent_form::FormLinePort::findItem(const std::string& column, const std::string& typed,
                           host::services::ItemInfo& item) {
    return form_.wf_item_info(column, typed, item);
}

// The found item is copied into the form's `is_*` fields and `id_itemprice`. An item without a
// price stores zero.
void ic_w_sheet_parent_form::FormLinePort::keepItem(const host::services::ItemInfo& item) {
    form_.is_itemno = item.item_no;
    form_.is_subitemno = item.item_subno;
    form_.is_itemname = item.item_name;
    form_.is_itemunit = item.unit_no;
    form_.is_itemsize = item.item_size;
    form_.id_itemprice = item.item_price.value_or(host::Decimal());
}

int ic_w_sheet_parent_form::FormLinePort::checkStock(const std::string& branch, const std::string& item, const host::Decimal& qty) {
    return form_.wf_check_qnty(branch, item, qty);
}

// The stock of `item` in `warehouse` comes from the host function. A failed read arrives as the
// `Result`'s error.
host::Result<host::Decimal> ic_w_sheet_parent_form::FormLinePort::itemStock(const std::string& warehouse,
                                            const std::string& item) {
    return form_.gfunc().pub_f_get_item_stock(warehouse, item);
}

// The work is moved into the form's `post`, not run here.
void ic_w_sheet_parent_form::FormLinePort::post(std::function<void()> work) {
    form_.post(std::move(work));
}

// Recomputes the document amount through the form's `wf_set_amount`.
void ic_w_sheet_parent_form::FormLinePort::refreshDocumentAmount() {
    form_.wf_set_amount();
}

}  // namespace documents
