#pragma once
// Copying the lines of a source document into the line grid dw_2:
//   wf_po_sheet  purchase order lines (co_t_order_child) -> purchase receipt
//   wf_so_sheet  sales sheet lines (sm_t_salesheet_detail, "RI") or purchase
//                receipt lines (ic_t_inout_store_detail, "RO")
// Each source line is joined to the item master (a line whose item is not in
// bi_t_item_info is not copied) and appended as a new row; the rows already
// in the grid stay. The copied values pass through none of the line rules.
// A copied line gets an empty sheet_no and no expiry date of the copy's
// making: end_date stays empty, except that a return copied from a receipt
// takes the receipt line's own expiry date. The amount is source price x
// quantity, null when either is null. Lines come in the source's line order
// (flow_id). A line whose item the filter refuses (on the form: a disabled
// item, another supplier's item; item_admission.h) is left out, after the
// refusal's message. Nothing is written to the database.

#include <functional>
#include <string>
#include <string_view>

namespace host::dataview {
class ResultGrid;
}
namespace host::db {
class Transaction;
}

namespace documents {

// Decides whether a source line's item (its code) is copied; an empty filter
// copies every line.
using ItemFilter = std::function<bool(const std::string& item)>;

// Appends the lines of purchase order `as_sheet` to `lines`. The pack columns
// and the big-unit texts (other2, other3, num1, num2) are copied when
// `sheetCode` is "PI", "GI" or "RO", the order line's other1 only for "PI".
// A source that cannot be read appends nothing.
void copyPurchaseOrderLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                            std::string_view sheetCode, const std::string& as_sheet,
                            const ItemFilter& admit = {});

// Appends the lines of sales sheet (`as_sheettype` "RI") or purchase receipt
// ("RO") `as_sheet`, the type compared in capitals; any other type appends
// nothing, as does a source that cannot be read.
void copySourceSheetLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                          const std::string& as_sheet, std::string_view as_sheettype,
                          const ItemFilter& admit = {});

}  // namespace documents
