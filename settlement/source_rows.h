#pragma once
// Reads the rows of a source definition's SELECT straight from the database,
// one prepared statement stepped to the end: the collection passes add each
// row as it comes instead of holding the source in a grid. A source of the
// stock flow reads its range as the range's read plan says
// (settle_core/range_read_plan.h): the statement run once per span of rows.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/decimal.h"
#include "settle_core/range_read_plan.h"

namespace host::dataview {
struct Definition;
}

namespace settlement {

class SourceRows {
  public:
    // Prepares `sql` and binds `params`; ok() tells whether it prepared.
    // With a `plan` (which must outlive the rows), the statement the plan
    // makes of `sql`, run as many times as the plan says.
    SourceRows(host::db::Transaction& tx, std::string_view sql, const host::db::Params& params,
               const settle::RangeReadPlan* plan = nullptr);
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
    // as the decimal it was written from); 0 for null or a value that is not
    // a number, which `nulls` counts. A number beyond the exact range (38
    // digits) throws std::overflow_error.
    host::Decimal number(int col, int scale = 4);
    // A sum the engine added (a grouped reading, grouped_source.h): 0 for
    // null, not counted (the grouped statement counts the empty values
    // itself); anything else that is not a number within the exact range
    // throws std::overflow_error.
    [[nodiscard]] host::Decimal sum(int col) const;
    // A count of the current row (0 for null or a missing column).
    [[nodiscard]] int64_t count(int col) const;
    // Counts `n` more empty values (those a grouped statement counted).
    void addNulls(int64_t n) { nulls_ += static_cast<long>(n); }
    [[nodiscard]] long nulls() const { return nulls_; }

  private:
    host::db::Statement stmt_;
    const settle::RangeReadPlan* plan_;
    size_t run_ = 0, runs_ = 1;
    std::vector<std::string> names_;
    bool ok_ = false;
    bool failed_ = false;
    bool done_ = false;
    long nulls_ = 0;
};

}  // namespace settlement
