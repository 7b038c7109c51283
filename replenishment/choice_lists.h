#pragma once
// The lists the replenishment windows offer in the host's generic choice
// dialog (pub_f_choose_code): the statement each shows, with the operator's
// codes as bound values, never written into its text, so that a code with an
// apostrophe is looked for as it stands.

#include <string>
#include <string_view>

#include "host/services/choice_rows.h"

namespace replenishment {

// A list the class / item / supplier buttons offer: its statement, the key
// column and the column handed back.
struct ChoiceList {
    const char* code;  // "0", "1", "2" classes of that flag, "i" items, "s" suppliers
    const char* sql;
    const char* key;
    const char* ret;
};

// The list of `code`; nullptr for a code no button uses.
const ChoiceList* choiceList(std::string_view code);

// The items sharing bar code `barcode` (flagged "2"), with the item whose
// own code it is.
host::services::ChoiceQuery sharedBarcodeChoice(const std::string& barcode);
// The items carrying custom code `subno`, with their stock in `branch`
// (stock_qty1, 0 without a stock row).
host::services::ChoiceQuery subnoChoiceWithStock(const std::string& branch,
                                                 const std::string& subno);
// The items carrying custom code `subno`, by item code.
host::services::ChoiceQuery subnoChoice(const std::string& subno);

}  // namespace replenishment
