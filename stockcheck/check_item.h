#pragma once
// What the count line's item lookup (item_check.h) hands back: the item it
// found, named after the columns that fill it, and what it came to.

#include <string>

#include "host/value/decimal.h"

namespace stockcheck {

// The item data the lookup hands back (wf_item_check's outputs).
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

// How the lookup reached an item that already stands on another line: its
// item code (entered or chosen as a shared bar code), the one item carrying a
// custom code or matching a name, or an item chosen from the custom-code or
// name list. The repeated-item rule (repeated_items.h) words its question
// and refusal by it.
enum class RepeatPath { ItemCode, OneMatch, ChosenFromList };

}  // namespace stockcheck
