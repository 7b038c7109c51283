#pragma once
// What a table's columns can hold, and what a value becomes in one of them.
//
// The limits are read from the database itself: a query over the table
// gives each column's declared type in the same words on both engines
// ("numeric(16,4)", "varchar(20)", "char(14)", "integer"), so the program
// checks a value against the schema the database really has, never a copy
// kept by hand, and never leaves the check to the engine (SQLite would keep
// an over-long text or a number past the column's digits without a word,
// the server refuses them in its own words).
//
// A value fits its column as the server would take it, and is written so on
// both engines:
//   numeric(p,s)  rounded half away from zero to s places; then at most p-s
//                 digits before the point, and kept exactly
//                 (host/db/exact_storage.h);
//   integer       a whole number inside the type's range (smallint 16 bits,
//                 integer 32, bigint 64; a fraction is rounded away);
//   char(n), varchar(n)  at most n characters (code points, as the server
//                 and SQLite's length() count them); blanks past the n-th
//                 character are dropped, anything else past it is refused.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {

class Transaction;

struct ColumnLimit {
    enum class Kind { Text, Decimal, Integer, Other };
    Kind kind = Kind::Other;
    int length = 0;     // Text: characters at most (0: no limit)
    int precision = 0;  // Decimal: digits in all (0: no limit)
    int scale = 0;      // Decimal: places after the point
    int bits = 64;      // Integer: 16, 32 or 64

    // The limit a declared type puts ("numeric(16,4)", "VARCHAR(20)", ...);
    // Other (no limit) for a type it does not know.
    static ColumnLimit fromDeclaredType(std::string_view type);
};

// What a value becomes in a column: the value to write, or the reason the
// column cannot hold it (a phrase that follows the field's label:
// "的内容有25个字，最多只能保存20个字").
struct ColumnFit {
    Value value;
    std::string refusal;
    [[nodiscard]] bool fits() const { return refusal.empty(); }
};

ColumnFit fitColumn(const ColumnLimit& limit, const Value& value);

// The refusal an operator reads: `where` ("第3行", or "" for a form), the
// field's label and the reason, and what to do.
std::string columnRefusalText(const std::string& where, const std::string& label,
                              const std::string& reason);

// The characters (code points) of a UTF-8 text.
size_t characterCount(std::string_view text);

// The columns of one table by name (lower case).
class TableLimits {
  public:
    TableLimits() = default;
    explicit TableLimits(std::vector<std::pair<std::string, ColumnLimit>> columns)
        : columns_(std::move(columns)) {}
    // The column's limit; nullptr when the table has no such column.
    [[nodiscard]] const ColumnLimit* find(std::string_view column) const;
    [[nodiscard]] const std::vector<std::pair<std::string, ColumnLimit>>& columns() const {
        return columns_;
    }

  private:
    std::vector<std::pair<std::string, ColumnLimit>> columns_;
};

// The limits of `table`'s columns, read through `tx` (a prepared query,
// cached by the transaction, reads no row and opens no unit); the
// database's failure when the table cannot be read.
Result<TableLimits> readTableLimits(Transaction& tx, std::string_view table);

}  // namespace host::db
