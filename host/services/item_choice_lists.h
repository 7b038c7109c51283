#pragma once
// The pick lists an item lookup offers in the host's choice dialog, built in
// one place for every kind of line: the statement each shows, with the typed
// code as a bound value, never written into its text, so that a code with an
// apostrophe, a "%" or a "_" is looked for as it stands.

#include <string>

#include "host/services/choice_rows.h"

namespace host::services {

// A pick list in the host's choice dialog: its title, its statement, the
// column that keys it and the one it answers, and the heading changes
// ("column_t.text='...'") it is shown with.
struct ItemChoice {
    std::string title;
    ChoiceQuery query;
    std::string keyColumn;
    std::string answerColumn;
    std::string heading;
};

// "选择一码多品": the items sharing bar code `barcode` (sharedBarcodeList).
ItemChoice sharedBarcodeChoice(const std::string& barcode);

// "选择一码多品": the items carrying bar code `barcode`, whatever its flag
// (barcodeItemsList): a document line's bar code shared by several items.
ItemChoice barcodeItemsChoice(const std::string& barcode);

// "相同简码的商品信息": the items carrying custom code `subno` with their stock
// in `branch` (customCodeStockList).
ItemChoice customCodeStockChoice(const std::string& subno, const std::string& branch);

// The key and answer column of the lists with stock.
inline constexpr const char* kChoiceItemKey = "bi_t_item_info_item_no";
// The heading of the stock column of those lists.
inline constexpr const char* kChoiceStockHeading = "stock_qty1_t.text='库存'";

// The items sharing bar code `barcode` (bar codes flagged "2"), with the item
// whose own code it is; the bar code in the first column.
ChoiceQuery sharedBarcodeList(const std::string& barcode);

// The items carrying bar code `barcode` (any flag), by item code; the bar
// code in the first column, as sharedBarcodeList.
ChoiceQuery barcodeItemsList(const std::string& barcode);

// The items whose custom code is `subno`, by item code, with their stock in
// `branch` (stock_qty1, 0 where the warehouse has no row).
ChoiceQuery customCodeStockList(const std::string& subno, const std::string& branch);

// The items whose name or mnemonic matches `text` within it, as the pattern
// the count's name search makes of what was typed ("_" and "%" typed are
// wildcards, a backslash itself), by item code, with their stock in `branch`
// as customCodeStockList.
ChoiceQuery nameStockList(const std::string& text, const std::string& branch);

// The items whose custom code is `subno`, by item code, without stock.
ChoiceQuery customCodeList(const std::string& subno);

}  // namespace host::services
