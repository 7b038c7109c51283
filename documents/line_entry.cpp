#include "documents/line_entry.h"

#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace documents {

using host::Value;

LineEntry::LineEntry(LinePort& port, const RuleServices& services)
    : port_(port),
      cells_(port, services),
      stock_(cells_),
      arithmetic_(cells_, stock_),
      prices_(cells_, arithmetic_, stock_),
      checks_(cells_, arithmetic_, stock_),
      item_(cells_, prices_) {}

int LineEntry::itemChanged(long row, const std::string& columnIn, const std::string& text) {
    if (row < 1 || !cells_.hasLines() || row > cells_.rowCount()) return 0;
    auto& lines = cells_.lines();
    const std::string column = host::asciiLower(columnIn);

    // The later steps read the row with the typed value in it.
    const Value before = lines.getItem(row, column);
    const bool untouchedRow = lines.getRowStatus(row) == host::dataview::RowStatus::New;
    const bool committed = lines.setItem(row, column, Value(text)) == 1;
    const Value typed = lines.getItem(row, column);

    filled_ = false;
    const int result = handle(row, column, text);

    if (result != 0) {
        // Rejected: the cell keeps its previous value, unless the handler
        // wrote the cell itself (a refused item code is emptied).
        if (committed && lines.getItem(row, column) == typed) lines.setItem(row, column, before);
        // An entry row that held nothing still holds nothing to save.
        if (untouchedRow)
            lines.setItemStatus(row, -1, host::dataview::Buffer::Primary,
                                host::dataview::RowStatus::New);
        return result;
    }
    if (filled_ && (column == "item_no" || column == "item_subno")) {
        // The grid stores the typed code after an accepted change; the line
        // keeps the code of the item found (a bar code typed names its item).
        const Value found = lines.getItem(row, column);
        if (found != Value(text)) {
            port_.post([this, row, column, found, text] {
                if (!cells_.hasLines() || row > cells_.rowCount()) return;
                auto& g = cells_.lines();
                if (g.getItem(row, column) == Value(text)) g.setItem(row, column, found);
            });
        }
    }
    // The document amount follows the lines once the value is stored.
    port_.post([this] { port_.refreshDocumentAmount(); });
    return 0;
}

int LineEntry::handle(long row, const std::string& column, const std::string& text) {
    arithmetic_.refreshAmount(row, column);

    if (column == "end_date") {
        if (checks_.expiryDate(text) == 2) return 2;
    } else if (column == "other1") {
        checks_.discountRate(row, text);
    } else if (arithmetic_.applyColumnRule(row, column, text) == 1) {
        return 1;
    }

    if (checks_.stockCheckApplies(column)) {
        checks_.stockCheck(row);
        return 0;
    }
    return item_.enter(row, column, text, filled_);
}

}  // namespace documents
