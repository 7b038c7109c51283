#pragma once
// The count line's item lookup wf_item_check (a window function of
// ic_w_check_form): what an operator typed or scanned into item_no,
// item_subno or item_name becomes one item of the master, with its book stock
// in the count's warehouse and its purchase price.
//
//   item_no     shared bar code (bar_flag "2": choice "选择一码多品"), the
//               item code itself, a second bar code (bar_flag "1", followed
//               to its item), else the offer to create the item
//               (bi_w_item_input_form);
//   item_subno  the custom code: one item at once, several in the choice
//               "相同简码的商品信息", none: the offer to create it;
//   item_name   name or mnemonic containing the text: one item at once,
//               several in "有相似名称或助记码的商品信息", none: "0".
//
// An item that already stands on another line of the sheet goes through the
// repeated-item rule (repeated_items.h) and gives "0".
//
// Results: "1" found (every field of CheckItem filled, none null), "0" the
// line gets no item (nothing found, a choice or creation declined, a repeat
// handled, a failed read of the item or of its book stock after its message),
// "2" nothing to do (empty text or another column).
//
// The purchase price handed back is the warehouse's cost price when it is not
// 0, else the master's price. Every operator value reaches SQL as a bound
// parameter, or, in the text given to the choice dialog, as a quoted literal.

#include <string>

#include "host/value/decimal.h"
#include "host/value/sql_literal.h"

namespace host::dataview {
class ResultGrid;
}

namespace stockcheck {

// The item data the lookup hands back (wf_item_check's outputs), named after
// the columns that fill them.
struct CheckItem {
    std::string item_no;
    std::string item_subno;
    std::string item_name;
    std::string unit_no;
    std::string item_size;
    host::Decimal stock_qty;   // book stock in the count's warehouse
    host::Decimal sale_price;  // retail price
    host::Decimal base_price;  // purchase price: warehouse cost price, else price
    std::string item_subname;
    std::string product_area;
    std::string other1;
    std::string other2;
    std::string other3;
};

// What the lookup came to. Only the window function wf_item_check turns it
// into the system's "1" / "0" / "2".
enum class LookupAnswer {
    Found,        // "1": the item is the line's
    None,         // "0": no item for the line (refused, not found, none chosen)
    NothingToDo,  // "2": nothing typed, or not an item column
};

// The window function's text of `answer`.
inline const char* lookupCode(LookupAnswer answer) {
    switch (answer) {
        case LookupAnswer::Found:
            return "1";
        case LookupAnswer::None:
            return "0";
        case LookupAnswer::NothingToDo:
            break;
    }
    return "2";
}

// Writes the found item into count line `row` of `lines`: its identity and
// descriptive columns by the item -> line column map
// (host/services/item_line_columns.h), its book stock (stock_qty), purchase price
// (out_price1, in_price) and retail price (out_price2, sale_price).
void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item);

// A text as an SQL string literal for statements built at run time
// (host/value's one helper: quotes doubled, NUL bytes dropped).
using host::sqlLiteral;

}  // namespace stockcheck
