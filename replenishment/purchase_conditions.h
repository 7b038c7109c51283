#pragma once
// The conditions of an automatic purchase retrieval, built from what the
// operator typed and chose (window-free: no window, no database): the
// summary the operator confirms, the retrieval arguments, the client filter
// and the sort; and the code helpers of the window's lists.

#include <string>
#include <string_view>

namespace replenishment {

// What wf_get_condition builds from the condition inputs.
struct PurchaseConditions {
    std::string summary;       // the text of the confirmation question
    std::string clsArg;        // "%" or the one class code
    std::string itemArg;       // "%" or the one item code
    std::string filter;        // the client filter of dw_1: classes, items, stock
    std::string adviceFilter;  // the advice threshold's term, "" without one
    std::string sort;          // "item_clsno A, item_no A" or "item_no A, item_name A"
    std::string error;         // the refusal message, empty when the inputs are good
};

// The inputs the conditions are built from.
struct ConditionInputs {
    std::string branchText;   // ddlb_1's text
    std::string supText;      // ddlb_sup's text
    std::string cls;          // em_cls
    std::string items;        // em_brand
    std::string stock;        // em_stock
    std::string advice;       // em_advqty
    bool sortByClass = true;  // rb_item, else rb_cls
};

// The conditions of a retrieval (pure: no window, no database).
PurchaseConditions buildConditions(const ConditionInputs& in);
// The code of a bracketed list entry "[code]\tname": the text between the
// leading "[" and the first "]" of the trimmed text; "" when there is none.
std::string entryCode(std::string_view text);
// A whole code as a LIKE pattern ("\" escapes "%", "_" and itself); "%" for
// an empty code or "ALL".
std::string codePattern(const std::string& code);

}  // namespace replenishment
