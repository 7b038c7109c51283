#pragma once
// Reads the rows of a source definition's SELECT straight from the database,
// one prepared statement stepped to the end: the collection passes add each
// row as it comes instead of holding the source in a grid.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/decimal.h"

namespace host::dataview {
struct Definition;
}

namespace settlement {

class SourceRows {
  public:
    // Prepares `sql` and binds `params`; ok() tells whether it prepared.
    SourceRows(host::db::Transaction& tx, std::string_view sql, const host::db::Params& params);
    [[nodiscard]] bool ok() const { return ok_; }

    // Moves to the next row: true while there is one. After false, failed()
    // tells whether the statement stopped on an error (the transaction holds it).
    bool next();
    [[nodiscard]] bool failed() const { return failed_; }

    // Index of a result column by name; -1 when the SELECT has no such column.
    [[nodiscard]] int column(std::string_view name) const;
    // Text of a column of the current row ("" for null).
    [[nodiscard]] std::string_view text(int col) const;
    [[nodiscard]] bool isNull(int col) const;
    // A number of the current row at `scale` places (a stored REAL reads back
    // as the decimal it was written from); 0 for null, which `nulls` counts.
    host::Decimal number(int col, int scale = 4);
    [[nodiscard]] long nulls() const { return nulls_; }

  private:
    host::db::Statement stmt_;
    std::vector<std::string> names_;
    bool ok_ = false;
    bool failed_ = false;
    bool done_ = false;
    long nulls_ = 0;
};

}  // namespace settlement
