// The document form's side of its line rules: the port through which they
// read the form and ask, and the host's line events handed to them.

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/line_arrivals.h"
#include "host/app/global.h"
#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"

namespace documents {

// Called once from the constructor. Both handlers capture the form, which hands the host's form
// event and dw_2's item change on to the line rules.
void ic_w_sheet_parent_form::installLineArrivals() {
    events().on("ue_update_detail", [this] { ue_update_detail(); });
    dw_2.events().on("ue_itemchanged", [this] {
        const long row = dw_2.row();
        const std::string column = dw_2.column();
        // A change without a current row or column reaches no rule. The text passed on is what the
        // grid now holds in that cell, not a separately typed value.
        if (row < 1 || column.empty()) return;
        ue_itemchanged(row, column, dw_2.grid().getItemString(row, column));
    });
}

void ic_w_sheet_parent_form::ue_itemchanged(long row, const std::string& column,
                                            const std::string& data) {
    // A LineArrivals is built over lines_ for each event, so it keeps no state of its own between
    // calls.
    LineArrivals(lines_).hostChanged(row, column, data);
}

void ic_w_sheet_parent_form::ue_update_detail() {
    // The import's item number and quantity check are passed as they stand on the form.
    LineArrivals(lines_).imported(is_import_itemno, il_check_qty);
}

host::dataview::ResultGrid* ic_w_sheet_parent_form::FormLinePort::lineGrid() {
    // Null when dw_2 holds no grid; the line rules must test for it before use.
    return form_.dw_2.hasGrid() ? &form_.dw_2.grid() : nullptr;
}

host::dataview::ResultGrid* ic_w_sheet_parent_form::FormLinePort::headerGrid() {
    return form_.dw_1.hasGrid() ? &form_.dw_1.grid() : nullptr;
}

long ic_w_sheet_parent_form::FormLinePort::headerRow() const {
    // dw_1's current row; 0 or below when the header has no row.
    return form_.dw_1.row();
}

std::string ic_w_sheet_parent_form::FormLinePort::kindCode() const {
    // is_sheetcode is only set once opening has found the kind. Before that, is_sheettype stands
    // in its place.
    return form_.is_sheetcode.empty() ? form_.is_sheettype : form_.is_sheetcode;
}

bool ic_w_sheet_parent_form::FormLinePort::supplierItemsOnly() const {
    // Only the exact text "YES" switches the check on. finishOpening leaves the field empty when
    // POPI_CHECKITEM is not set.
    return form_.is_popi_checkitem == "YES";
}

std::string ic_w_sheet_parent_form::FormLinePort::setting(std::string_view key) const {
    return form_.appEnv(key);
}

LineSettings ic_w_sheet_parent_form::FormLinePort::settings() const {
    // The settings are copied from the globals on every call, so a rule sees their values at the
    // moment it asks.
    const host::app::Global& gvar = form_.gvar();
    LineSettings settings;
    settings.numberMask = gvar.numbermask;
    settings.moneyMask = gvar.moneymask;
    settings.itemValidDays = gvar.item_valid_day;
    settings.stockCheck = gvar.stock_check;
    settings.edition = gvar.gs_cust_version;
    settings.sendingPriceType = gvar.remove_pricetype;
    settings.receivingPriceType = gvar.remove_pricetype1;
    return settings;
}

host::Date ic_w_sheet_parent_form::FormLinePort::today() const {
    return form_.context().clock().today();
}

int ic_w_sheet_parent_form::FormLinePort::messageBox(const std::string& text, host::ui::Icon icon,
                                                     host::ui::Buttons buttons, int defaultButton) {
    return form_.messageBox(text, icon, buttons, defaultButton);
}

void ic_w_sheet_parent_form::FormLinePort::appMessage(const std::string& text) {
    host::ui::MessageBoxRequest box;
    box.title = form_.gvar().appname;
    box.text = text;
    // Titled with the application name and shown through the context's UI rather than the form's
    // own messageBox. The answer is not returned.
    form_.context().ui().messageBox(box);
}

host::services::ItemLookupPort& ic_w_sheet_parent_form::FormLinePort::itemDialogs() {
    // Created on first use and kept in dialogs_, so every later call returns the same object.
    if (!dialogs_) dialogs_.emplace(form_, form_.host());
    return *dialogs_;
}

void ic_w_sheet_parent_form::FormLinePort::keepItem(const host::services::ItemInfo& item) {
    form_.is_itemno = item.item_no;
    form_.is_subitemno = item.item_subno;
    form_.is_itemname = item.item_name;
    form_.is_itemunit = item.unit_no;
    form_.is_itemsize = item.item_size;
    // An item without a price leaves a default Decimal in id_itemprice.
    form_.id_itemprice = item.item_price.value_or(host::Decimal());
}

void ic_w_sheet_parent_form::FormLinePort::keepItemCode(const std::string& itemNo) {
    // Only the number changes; the other is_item fields keep what an earlier keepItem wrote.
    form_.is_itemno = itemNo;
}

bool ic_w_sheet_parent_form::FormLinePort::acceptLineText() {
    // Only -1 counts as a failure; any other answer from acceptText is taken as accepted.
    return form_.dw_2.acceptText() != -1;
}

void ic_w_sheet_parent_form::FormLinePort::showLine(long row) {
    form_.dw_2.scrollToRow(row);
    form_.dw_2.setRow(row);
}

void ic_w_sheet_parent_form::FormLinePort::setLineQuantity(long row, const host::Decimal& qty) {
    // The quantity goes through wf_update_item on column "in_qty", not through a direct set on the
    // grid.
    form_.wf_update_item(row, "in_qty", qty);
}

std::string ic_w_sheet_parent_form::FormLinePort::writtenKindCode() const {
    // Unlike kindCode, this gives is_sheettype even when is_sheetcode is set.
    return form_.is_sheettype;
}

int ic_w_sheet_parent_form::FormLinePort::checkStock(const std::string& branch,
                                                     const std::string& item,
                                                     const host::Decimal& qty) {
    // wf_check_qnty's answer is returned unchanged.
    return form_.wf_check_qnty(branch, item, qty);
}

void ic_w_sheet_parent_form::FormLinePort::post(std::function<void()> work) {
    form_.post(std::move(work));
}

void ic_w_sheet_parent_form::FormLinePort::refreshDocumentAmount() {
    form_.wf_set_amount();
}

}  // namespace documents
