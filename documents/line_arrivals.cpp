#include "documents/line_arrivals.h"

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/item_admission.h"
#include "documents/line_cells.h"
#include "host/dataview/result_grid.h"
#include "host/services/item_info.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Decimal;
using host::Value;
using host::services::ItemInfo;

// The form's copies of what the lookup found.
void keepItem(ic_w_sheet_parent_form& form, const ItemInfo& item) {
    form.is_itemno = item.item_no;
    form.is_subitemno = item.item_subno;
    form.is_itemname = item.item_name;
    form.is_itemunit = item.unit_no;
    form.is_itemsize = item.item_size;
    form.id_itemprice = item.item_price.value_or(Decimal());
}

// Descriptive columns and the default expiry date.
void fillDescription(ic_w_sheet_parent_form& form, LineCells& cells, long row,
                     const ItemInfo& item) {
    cells.setItemColumns(row, item, host::services::kItemDescriptionColumns);
    const int days = form.gvar().item_valid_day;
    if (days != 0) {
        const host::Date end = form.context().clock().today().addDays(days);
        cells.setValue(row, "end_date", Value(host::DateTime{end, host::Time{}}));
    }
}

// Runs `work` with the quantity texts written in `mask`.
template <class F>
void withNumberMask(ic_w_sheet_parent_form& form, const std::string& mask, F work) {
    std::string kept = form.gvar().numbermask;
    form.gvar().numbermask = mask;
    work();
    form.gvar().numbermask = kept;
}

// A transfer line's sending and receiving prices.
struct TransferPrices {
    std::optional<Decimal> sending;
    std::optional<Decimal> receiving;
};

// Reads both transfer prices of `item` into `out`; false when one cannot be
// read, which has been said.
bool readTransferPrices(ic_w_sheet_parent_form& form, const ItemInfo& item, TransferPrices& out) {
    LinePrices& prices = form.lineEntry().prices();
    const auto& gvar = form.gvar();
    host::Result<std::optional<Decimal>> read =
        prices.transferPrice(gvar.remove_pricetype, item, false);
    if (read) {
        out.sending = *read;
        read = prices.transferPrice(gvar.remove_pricetype1, item, true);
    }
    if (!read) {
        form.messageBox(read.message(), host::ui::Icon::StopSign);
        return false;
    }
    out.receiving = *read;
    return true;
}

}  // namespace

void installLineArrivals(ic_w_sheet_parent_form& form) {
    form.events().on("ue_update_detail", [&form] { ue_update_detail(form); });
    form.dw_2.events().on("ue_itemchanged", [&form] {
        const long row = form.dw_2.row();
        const std::string column = form.dw_2.column();
        if (row < 1 || column.empty()) return;
        ue_itemchanged(form, row, column, form.dw_2.grid().getItemString(row, column));
    });
}

void ue_itemchanged(ic_w_sheet_parent_form& form, long row, const std::string& column,
                    const std::string& data) {
    if (row < 1 || !form.dw_2.hasGrid() || row > form.dw_2.grid().rowCount()) return;
    LineEntry& entry = form.lineEntry();
    LineCells& cells = form.lineEntry().cells();
    const SheetKind& kind = kindOrNone(findSheetKind(form.is_sheetcode));

    // Amount refresh, on every event and every kind.
    cells.setValue(row, "sub_amount", cells.value(row, "c_sub_amount"));

    if (column == "end_date" && entry.checks().expiryDate(data) == 2) return;

    if (kind.supplierDocument() && (column == "in_qty" || column == "orgi_price" ||
                                    column == "other2" || column == "other3")) {
        withNumberMask(form, "#0.0000",
                       [&] { entry.arithmetic().applyColumnRule(row, column, data); });
    }

    if (entry.checks().stockCheckApplies(host::asciiLower(column))) {
        form.dw_2.acceptText();
        entry.checks().stockCheck(row);
        return;
    }

    ItemInfo item;
    const std::string answer = form.wf_item_info(column, data, item);
    if (answer == "0") {
        cells.setText(row, "item_no", "");
        cells.setText(row, "item_subno", "");
        cells.setText(row, "item_name", "");
        return;
    }
    if (answer != "1") return;
    keepItem(form, item);
    // The item rules of typed entry: a refused item leaves the line without
    // an item, as an unknown code does.
    if (!admitItem(form.lineEntry().cells(), item.item_no)) {
        cells.setText(row, "item_no", "");
        cells.setText(row, "item_subno", "");
        cells.setText(row, "item_name", "");
        return;
    }

    cells.setItemColumns(row, item, host::services::kItemIdentityColumns);
    cells.setNumber(row, "num1", item.num1 ? *item.num1 : Decimal(1));

    // The kind's line price; the retail column keeps the item's own retail
    // price and the dollar rate is left as it was.
    const Value rate = cells.value(row, "coin_rate");
    // A price that could not be read has been said: the line takes no item.
    if (!entry.prices().priceLine(row, item)) {
        cells.setText(row, "item_no", "");
        cells.setText(row, "item_subno", "");
        cells.setText(row, "item_name", "");
        return;
    }
    if (cells.has("coin_rate")) cells.setValue(row, "coin_rate", rate);
    if (!kind.transfer) cells.setNumber(row, "sale_price", item.sale_price);

    fillDescription(form, cells, row, item);
    cells.setValue(row, "sub_amount", cells.value(row, "orgi_price"));

    if (kind.transfer) entry.wf_get_stock("item_no", form.is_itemno, row);

    if (kind.outgoing() && form.gvar().stock_check) {
        form.wf_check_qnty(cells.header("branch_no", 1), cells.text(row, "item_no"),
                           cells.number(row, "in_qty").value_or(Decimal()));
        return;
    }

    if (kind.discountRate && cells.setting("pisheet_specform") == "pi_book") {
        const auto r = cells.number(row, "other1");
        if (positive(r) && *r < Decimal(1)) {
            cells.setNumber(row, "orgi_price", times(item.sale_price, r));
        }
    }
}

void ue_update_detail(ic_w_sheet_parent_form& form) {
    if (!form.dw_2.hasGrid()) return;
    auto& lines = form.dw_2.grid();
    LineCells& cells = form.lineEntry().cells();

    // The row: the last one when it has no item yet, else a new one.
    long row = lines.rowCount();
    if (row >= 1) {
        form.is_itemno = cells.text(row, "item_no");
        if (!form.is_itemno.empty()) row = lines.insertRow(0);
    } else {
        row = lines.insertRow(0);
    }
    if (row < 1) return;
    form.dw_2.scrollToRow(row);
    form.dw_2.setRow(row);

    ItemInfo item;
    const std::string answer = form.wf_item_info("item_no", form.is_import_itemno, item);
    if (answer == "0" || answer == "2") return;
    if (answer == "1") {
        keepItem(form, item);
        // A refused item is reported and brings in no line; the row stays as
        // it was, so the next item handed over fills an appended row.
        if (!admitItem(form.lineEntry().cells(), item.item_no)) return;
        const auto& gvar = form.gvar();
        // The price goes by the kind as the host wrote it: a code in lower
        // case is none of the kinds and takes the purchase price.
        const SheetKind& written = kindOrNone(findSheetKindExact(form.is_sheettype));
        // A transfer's prices are read first: one that cannot be read is said
        // and brings in no line, as a refused item.
        TransferPrices transfer;
        if (written.linePrice == LinePrice::Transfer && !readTransferPrices(form, item, transfer))
            return;
        cells.setItemColumns(row, item, host::services::kItemIdentityColumns);
        cells.setNumber(row, "num1", item.num1 ? *item.num1 : Decimal(1));

        switch (written.linePrice) {
            case LinePrice::Transfer:
                cells.setNumber(row, "base_price", transfer.sending);
                cells.setNumber(row, "orgi_price", transfer.receiving);
                break;
            case LinePrice::Customer:
                cells.setNumber(row, "orgi_price", item.item_price);
                break;
            case LinePrice::Free:
                cells.setNumber(row, "orgi_price", Decimal(0));
                break;
            case LinePrice::Purchase:
                cells.setNumber(row, "orgi_price", item.price);
                break;
        }
        if (!written.transfer) cells.setNumber(row, "sale_price", item.sale_price);
        fillDescription(form, cells, row, item);

        cells.setValue(row, "sub_amount", cells.value(row, "orgi_price"));
        form.wf_update_item(row, "in_qty", form.il_check_qty);

        const SheetKind& kind = kindOrNone(findSheetKind(form.is_sheetcode));
        if (kind.outgoing() && gvar.stock_check) {
            // The item found, not the code handed over (which may be a bar
            // code or a custom code).
            form.wf_check_qnty(cells.header("branch_no", 1), form.is_itemno, form.il_check_qty);
        }
        if (kind.importBigUnitTexts) {
            const Decimal f = positive(item.num1) ? *item.num1 : Decimal(1);
            const auto amount = cells.number(row, "c_sub_amount");
            cells.setText(row, "other2",
                          LineCells::masked(over(form.il_check_qty, f, 8), gvar.numbermask));
            cells.setText(row, "other3", LineCells::masked(amount, gvar.moneymask));
        }
    }
    cells.setValue(row, "sub_amount", cells.value(row, "c_sub_amount"));
    form.wf_set_amount();
}

}  // namespace documents
