#pragma once
// The lists the replenishment windows offer in the host's generic choice
// dialog (pub_f_choose_code): the statement each shows, with the operator's
// codes quoted as literals so that no typed text changes what it reads.

#include <string>
#include <string_view>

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
std::string sharedBarcodeChoice(const std::string& barcode);
// The items carrying custom code `subno`, with their stock in `branch`
// (stock_qty1, 0 without a stock row).
std::string subnoChoiceWithStock(const std::string& branch, const std::string& subno);
// The items carrying custom code `subno`, by item code.
std::string subnoChoice(const std::string& subno);

}  // namespace replenishment
