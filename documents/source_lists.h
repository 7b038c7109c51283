#pragma once
// The lists of source documents offered by the header's source button
// cb_voucher_no: approved purchase orders (purchase receipt "PI"), approved
// wholesale sales sheets (customer return "RI") and approved purchase
// receipts (return to supplier "RO") of recent days, shown in the generic
// choice dialog (gfunc.pub_f_choose_code).
//
// The header's supplier, the dates of the look-back and the movement letter
// are bound values of the list's statement, never written into its text; the
// list keeps exactly the orders whose sup_no equals the supplier (compared
// with "=", so an apostrophe, "%" and "_" are ordinary characters).

#include <optional>
#include <string>
#include <string_view>

#include "host/services/choice_rows.h"
#include "host/value/datetime.h"

namespace documents {

// The look-back of the lists: from `query_day` days before today (30 when
// query_day is 0 or negative) at 00:00:00 through tomorrow at 00:00:00, both
// ends inclusive, as "yyyy-mm-dd hh:mm:ss" texts compared with oper_date.
struct ListWindow {
    std::string start;
    std::string end;
};
ListWindow sourceListWindow(int queryDay, const host::Date& today);

// What the choice dialog is given for one kind's list.
struct SourceList {
    host::services::ChoiceQuery query;
    std::string filter;  // row filter of the dialog's grid ("" none)
    std::string modify;  // heading changes of the dialog's grid ("" none)
};

// The list of `kind` (capitals: "PI", "RI", "RO"); nullopt for a kind without
// source documents. `supplier` restricts the purchase order list when it is
// not blank; the other lists ignore it.
std::optional<SourceList> sourceList(std::string_view kind, std::string_view supplier,
                                     const ListWindow& window);

}  // namespace documents
