#include "documents/line_arrivals.h"

#include <optional>

#include "documents/item_admission.h"
#include "documents/line_entry.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Decimal;
using host::Value;
using host::services::ItemInfo;

// A transfer line's sending and receiving prices.
struct TransferPrices {
    std::optional<Decimal> sending;
    std::optional<Decimal> receiving;
};

// Reads both transfer prices of `item` into `out`; false when one cannot be
// read, which has been said.
bool readTransferPrices(LineEntry& entry, const ItemInfo& item, TransferPrices& out) {
    LinePrices& prices = entry.prices();
    LinePort& port = entry.cells().port();
    const LineSettings settings = port.settings();
    host::Result<std::optional<Decimal>> read =
        prices.transferPrice(settings.sendingPriceType, item, false);
    if (read) {
        out.sending = *read;
        read = prices.transferPrice(settings.receivingPriceType, item, true);
    }
    if (!read) {
        port.messageBox(read.message(), host::ui::Icon::StopSign);
        return false;
    }
    out.receiving = *read;
    return true;
}

}  // namespace

void LineArrivals::clearItem(long row) {
    LineCells& cells = entry_.cells();
    cells.setText(row, "item_no", "");
    cells.setText(row, "item_subno", "");
    cells.setText(row, "item_name", "");
}

void LineArrivals::fillDescription(long row, const ItemInfo& item) {
    LineCells& cells = entry_.cells();
    cells.setItemColumns(row, item, host::services::kItemDescriptionColumns);
    const int days = cells.port().settings().itemValidDays;
    if (days != 0) {
        const host::Date end = cells.port().today().addDays(days);
        cells.setValue(row, "end_date", Value(host::DateTime{end, host::Time{}}));
    }
}

void LineArrivals::hostChanged(long row, const std::string& column, const std::string& data) {
    LineCells& cells = entry_.cells();
    if (row < 1 || !cells.hasLines() || row > cells.rowCount()) return;
    LinePort& port = cells.port();
    const SheetKind& kind = cells.sheetKind();

    // Amount refresh, on every event and every kind.
    cells.setValue(row, "sub_amount", cells.value(row, "c_sub_amount"));

    if (column == "end_date" && entry_.checks().expiryDate(data) == 2) return;

    if (kind.supplierDocument() && (column == "in_qty" || column == "orgi_price" ||
                                    column == "other2" || column == "other3")) {
        entry_.arithmetic().withMask(
            "#0.0000", [&] { entry_.arithmetic().applyColumnRule(row, column, data); });
    }

    if (entry_.checks().stockCheckApplies(host::asciiLower(column))) {
        port.acceptLineText();
        entry_.checks().stockCheck(row);
        return;
    }

    ItemInfo item;
    if (!fillChanged(row, column, data, item)) return;

    if (kind.transfer) entry_.wf_get_stock("item_no", item.item_no, row);

    if (kind.outgoing() && port.settings().stockCheck) {
        port.checkStock(cells.header("branch_no", 1), cells.text(row, "item_no"),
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

bool LineArrivals::fillChanged(long row, const std::string& column, const std::string& data,
                               ItemInfo& item) {
    LineCells& cells = entry_.cells();
    LinePort& port = cells.port();
    const LineItemAnswer answer = cells.findItem(column, data, item);
    if (answer == LineItemAnswer::NoItem) {
        clearItem(row);
        return false;
    }
    if (answer != LineItemAnswer::Found) return false;
    port.keepItem(item);
    // The item rules of typed entry: a refused item leaves the line without
    // an item, as an unknown code does.
    if (!admitItem(cells, item.item_no)) {
        clearItem(row);
        return false;
    }

    cells.setItemColumns(row, item, host::services::kItemIdentityColumns);
    cells.setNumber(row, "num1", item.num1 ? *item.num1 : Decimal(1));

    // The kind's line price; the retail column keeps the item's own retail
    // price and the dollar rate is left as it was.
    const Value rate = cells.value(row, "coin_rate");
    // A price that could not be read has been said: the line takes no item.
    if (!entry_.prices().priceLine(row, item)) {
        clearItem(row);
        return false;
    }
    if (cells.has("coin_rate")) cells.setValue(row, "coin_rate", rate);
    if (!cells.sheetKind().transfer) cells.setNumber(row, "sale_price", item.sale_price);

    fillDescription(row, item);
    cells.setValue(row, "sub_amount", cells.value(row, "orgi_price"));
    return true;
}

long LineArrivals::importRow() {
    LineCells& cells = entry_.cells();
    if (!cells.hasLines()) return 0;
    auto& lines = cells.lines();
    long row = lines.rowCount();
    if (row >= 1) {
        const std::string last = cells.text(row, "item_no");
        cells.port().keepItemCode(last);
        if (!last.empty()) row = lines.insertRow(0);
    } else {
        row = lines.insertRow(0);
    }
    return row;
}

void LineArrivals::imported(const std::string& itemCode, const Decimal& qty) {
    LineCells& cells = entry_.cells();
    if (!cells.hasLines()) return;
    LinePort& port = cells.port();
    const long row = importRow();
    if (row < 1) return;
    port.showLine(row);

    ItemInfo item;
    if (cells.findItem("item_no", itemCode, item) != LineItemAnswer::Found) return;
    port.keepItem(item);
    // A refused item is reported and brings in no line; the row stays as
    // it was, so the next item handed over fills an appended row.
    if (!admitItem(cells, item.item_no)) return;
    const LineSettings settings = port.settings();
    // The price goes by the kind as the host wrote it: a code in lower
    // case is none of the kinds and takes the purchase price.
    const SheetKind& written = kindOrNone(findSheetKindExact(port.writtenKindCode()));
    // A transfer's prices are read first: one that cannot be read is said
    // and brings in no line, as a refused item.
    TransferPrices transfer;
    if (written.linePrice == LinePrice::Transfer && !readTransferPrices(entry_, item, transfer))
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
    fillDescription(row, item);

    cells.setValue(row, "sub_amount", cells.value(row, "orgi_price"));
    port.setLineQuantity(row, qty);

    const SheetKind& kind = cells.sheetKind();
    if (kind.outgoing() && settings.stockCheck) {
        // The item found, not the code handed over (which may be a bar
        // code or a custom code).
        port.checkStock(cells.header("branch_no", 1), item.item_no, qty);
    }
    if (kind.importBigUnitTexts) {
        const Decimal f = positive(item.num1) ? *item.num1 : Decimal(1);
        const auto amount = cells.number(row, "c_sub_amount");
        cells.setText(row, "other2", LineCells::masked(over(qty, f, 8), settings.numberMask));
        cells.setText(row, "other3", LineCells::masked(amount, settings.moneyMask));
    }
    cells.setValue(row, "sub_amount", cells.value(row, "c_sub_amount"));
    port.refreshDocumentAmount();
}

}  // namespace documents
