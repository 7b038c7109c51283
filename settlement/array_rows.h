#pragma once
// The save's rows on a server as one array per column: a day's or a
// period's rows, however many, written by one statement whose parameters are
// those arrays (the server's unnest() turns them back into rows). The
// statement is the same text whatever the rows, planned in a moment, and
// each number goes as its exact decimal text; a multi-row VALUES of
// thousands of rows takes longer to plan than to run.
//
// Internal to the engine (save.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settlement/cell.h"
#include "settlement/result_buffer.h"
#include "settlement/short_text.h"

namespace settlement {

// The text of a server array of `columns` columns, a row at a time: each
// column's elements in the server's array syntax ("{1.5,NULL,2}"; texts
// quoted with '"' and '\' escaped).
class ArrayColumns {
  public:
    explicit ArrayColumns(size_t columns) : texts_(columns) {}

    // Appends the next element of column `c`: a number rounded to four
    // places (std::overflow_error past the exact range), a text, or null.
    void number(size_t c, const Cell& v);
    void text(size_t c, std::string_view v);
    void text(size_t c, const ShortText& v);
    void null(size_t c);

    // The array of column `c` (closed on the first call).
    [[nodiscard]] const std::string& array(size_t c);
    [[nodiscard]] size_t columns() const { return texts_.size(); }

  private:
    std::string& next(size_t c);
    std::vector<std::string> texts_;
    std::vector<bool> closed_;
};

// A row's values in the order valueColumns() names them: its numbers, then
// its texts, from column `at` on; returns the next column.
size_t appendValues(ArrayColumns& a, const ResultRow& r, int nums, size_t at);

// The statements over those arrays (the server's SQL; one parameter per
// column): an UPDATE of the stored rows by their key, an INSERT of new rows,
// each row's values then its key (warehouse, item, day or period); a DELETE
// by key (three arrays).
std::string updateArraysSql(Form form);
std::string insertArraysSql(Form form);
std::string deleteArraysSql(Form form);

}  // namespace settlement
