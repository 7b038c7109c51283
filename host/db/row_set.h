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
//
// A set holds a column's values in vectors of the column's own type, side
// by side: a number in 10 bytes (its units and scale), an integer in 9, a
// text in 5 and its bytes, null or not; no value is an object of its own.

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

    // Room for `rows` rows before the set grows.
    void reserve(size_t rows);

    // The next value of the row being filled, its columns left to right; a
    // row is complete once every column has its value.
    RowSet& text(std::string_view v);
    RowSet& number(const Decimal& v);
    // The decimal `units` / 10^`scale`, without making one. A save fills
    // millions of these: the usual case, a number column at a decimal's
    // scale, is taken here without a call.
    RowSet& number(int64_t units, int scale) {
        if (at_ < cells_.size()) {
            Cells& c = cells_[at_];
            if (c.kind == Kind::Number && scale >= 0 && scale <= Decimal::kMaxScale) {
                c.nulls.push_back(0);
                c.units.push_back(units);
                c.scales.push_back(static_cast<uint8_t>(scale));
                if (++at_ == cells_.size()) at_ = 0, ++rows_;
                return *this;
            }
        }
        return anyNumber(units, scale);
    }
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
    // match the column's kind (textAt() reads a Text and a DateTime column).
    [[nodiscard]] bool isNull(size_t row, size_t col) const { return cells_[col].nulls[row] != 0; }
    [[nodiscard]] std::string_view textAt(size_t row, size_t col) const {
        const Cells& c = cells_[col];
        const uint32_t from = row == 0 ? 0 : c.ends[row - 1];
        return std::string_view(c.texts).substr(from, c.ends[row] - from);
    }
    [[nodiscard]] Decimal numberAt(size_t row, size_t col) const;
    // A number's units and scale when its units fit 64 bits (false else:
    // numberAt() reads it).
    [[nodiscard]] bool smallNumberAt(size_t row, size_t col, int64_t& units, int& scale) const {
        const Cells& c = cells_[col];
        if (c.scales[row] == kOnHeap) return false;
        units = c.units[row];
        scale = c.scales[row];
        return true;
    }
    [[nodiscard]] int64_t integerAt(size_t row, size_t col) const { return cells_[col].units[row]; }
    // Whether column `col` holds the same value in rows `row` and `other`
    // (a number the same units at the same scale). Asked of every value a
    // statement steps over: numbers and integers are answered here.
    [[nodiscard]] bool sameValue(size_t row, size_t other, size_t col) const {
        const Cells& c = cells_[col];
        if (c.nulls[row] != c.nulls[other]) return false;
        if (c.nulls[row]) return true;
        if (c.kind == Kind::Integer) return c.units[row] == c.units[other];
        if (c.kind == Kind::Number && c.scales[row] != kOnHeap && c.scales[other] != kOnHeap)
            return c.units[row] == c.units[other] && c.scales[row] == c.scales[other];
        return sameOtherValue(row, other, col);
    }

  private:
    // A number whose units do not fit 64 bits: its units are its place
    // among `decimals`.
    static constexpr uint8_t kOnHeap = UINT8_MAX;
    // One column's values, a vector of the column's own type a value:
    //   Text, DateTime  the texts one after another in `texts`, each ending
    //                   at its `ends`
    //   Number          `units` at `scales`
    //   Integer         `units`
    // A null holds the place of its kind's value.
    struct Cells {
        Kind kind = Kind::Text;  // the column's
        std::vector<uint8_t> nulls;
        std::string texts;
        std::vector<uint32_t> ends;
        std::vector<int64_t> units;
        std::vector<uint8_t> scales;
        std::vector<Decimal> decimals;
    };
    // The column the next value goes to, moved on past it.
    Cells& next(Kind expected);
    // Holds the place of a value in `c` of kind `kind` (a null's).
    static void placeHolder(Cells& c, Kind kind);
    // number(units, scale) for any column and scale.
    RowSet& anyNumber(int64_t units, int scale);
    // sameValue() of texts and of numbers past 64 bits.
    [[nodiscard]] bool sameOtherValue(size_t row, size_t other, size_t col) const;
    void refuse(std::string why);

    std::vector<Column> columns_;
    std::vector<Cells> cells_;
    size_t rows_ = 0;
    size_t at_ = 0;  // the column of the row being filled
    std::string mismatch_;
};

}  // namespace host::db
