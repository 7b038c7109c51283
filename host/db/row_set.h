#pragma once
// Rows bound whole: the rows one statement writes or reads, however many,
// as one bound value on every engine (Transaction::executeRows). A statement
// names them as `:rows` where a table goes; its columns are the set's, by
// their names. On a server each column goes as one array (unnest()), on
// SQLite the statement reads them from the set itself: the statement is the
// same text whatever the rows, and no statement's parameters grow with them.
//
//   RowSet rows({{"item_no", RowSet::Kind::Text}, {"qty", RowSet::Kind::Number}});
//   rows.text("I001").number(Decimal(5));  // a row: its values left to right
//   tx.executeRows("UPDATE t SET qty = r.qty FROM :rows AS r WHERE t.item_no = r.item_no",
//                  rows);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/value.h"

namespace host::db {

class RowSet {
  public:
    // What a column holds, the same on every engine:
    //   Text      text
    //   Number    an exact decimal (a server's numeric; SQLite as a bound
    //             decimal: a whole number as INTEGER, else REAL)
    //   Integer   a whole number of 64 bits
    //   DateTime  a date or date-time, as its text "yyyy-mm-dd[ hh:mm:ss]"
    // Any column may hold null.
    enum class Kind { Text, Number, Integer, DateTime };
    struct Column {
        std::string name;  // a plain SQL name: letters, digits, '_'
        Kind kind;
    };

    // The columns are fixed for the set's life; at most kMostColumns.
    explicit RowSet(std::vector<Column> columns);

    static constexpr size_t kMostColumns = 64;

    // The next value of the row being filled, its columns left to right; a
    // row is complete once every column has its value.
    RowSet& text(std::string_view v);
    RowSet& number(const Decimal& v);
    RowSet& integer(int64_t v);
    RowSet& null();
    // A value as its column's kind reads it: a text column takes any
    // value's text, a number column a number or a text that reads as one,
    // an integer column a whole number, a date-time column a date, a
    // date-time or a text. A value that does not read so makes the set
    // unusable (mismatch()).
    RowSet& value(const Value& v);

    [[nodiscard]] const std::vector<Column>& columns() const { return columns_; }
    // Complete rows.
    [[nodiscard]] size_t size() const { return rows_; }
    [[nodiscard]] bool empty() const { return rows_ == 0; }
    // What keeps the set from being bound: a value that did not read as its
    // column's kind, a row left half filled, a column the set cannot have
    // ("" when none).
    [[nodiscard]] std::string mismatch() const;

    // The value of column `col` of row `row` (both from 0); the readers
    // match the column's kind (text() reads a Text and a DateTime column).
    [[nodiscard]] bool isNull(size_t row, size_t col) const { return cells_[col].nulls[row] != 0; }
    [[nodiscard]] std::string_view textAt(size_t row, size_t col) const;
    [[nodiscard]] const Decimal& numberAt(size_t row, size_t col) const {
        return cells_[col].numbers[row];
    }
    [[nodiscard]] int64_t integerAt(size_t row, size_t col) const {
        return cells_[col].integers[row];
    }

  private:
    // One column's values, by its kind.
    struct Cells {
        std::vector<uint8_t> nulls;
        std::string texts;         // Text, DateTime: the values one after another
        std::vector<size_t> ends;  // ... each ending here
        std::vector<Decimal> numbers;
        std::vector<int64_t> integers;
    };
    // The column the next value goes to, moved on past it.
    Cells& next(Kind expected);
    void refuse(std::string why);

    std::vector<Column> columns_;
    std::vector<Cells> cells_;
    size_t rows_ = 0;
    size_t at_ = 0;  // the column of the row being filled
    std::string mismatch_;
};

}  // namespace host::db
