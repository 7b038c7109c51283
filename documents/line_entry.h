#pragma once
// The document lines' entry rules on the line grid dw_2: what happens when the
// operator types into a line (item lookup, prices per kind, pack units,
// amounts, expiry and stock checks). This is the one place those rules hook
// into the form; for now a typed value is stored as typed.

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

class LineEntry {
public:
    explicit LineEntry(ic_w_sheet_parent_form& form) : form_(form) {}

    // The line grid's item-changed: 0 stores the typed text, 1 rejects it and
    // keeps the focus in the cell, 2 rejects it and lets the focus move.
    int itemChanged(long row, const std::string& column, const std::string& text);

private:
    ic_w_sheet_parent_form& form_;
};

}  // namespace documents
