#pragma once
// The stored rows of a save's range as the database holds them, read back
// with their keys so that the save writes only the rows whose figures
// change. A rerun of a settled day or period, the everyday case, gives the
// same figures for nearly every row: comparing them in the program costs a
// read of the rows, where writing them sends and rewrites every row.
//
// A stored row is the same as a result row when every column the save
// writes holds what the save would store: each number as it is stored,
// rounded to four places and compared exactly (a null only with a null),
// each text byte for byte (a null only with a null), and, in the period
// form, the columns the run never fills null. A value that does not read as
// a number of four places (a figure past 64 bits, a text in a number
// column) counts as different: the row is written, as it always was.
//
// Internal to the engine (save.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "settlement/result_buffer.h"

namespace settlement {

class StoredRows {
  public:
    // The columns read after a stored row's key, in this order: the value
    // columns (valueColumns()), then, in the period form, the columns the
    // run never fills.
    static std::string columns(Form form);

    // Forgets the rows read (keeps the memory) and takes the form.
    void clear(Form form);
    // Reads the columns of the statement's current row from column `first`
    // on, as the next stored row.
    void add(const host::db::Statement& st, int first);
    // Whether stored row `k` (in the order read) holds what the save would
    // write for `row`.
    [[nodiscard]] bool same(size_t k, const ResultRow& row) const;

    // The number of a number column, text `text`, in units of 0.0001;
    // false for a text that is no such number of 64 bits.
    static bool unitsOfText(std::string_view text, int64_t& units);
    // The number the save stores for `cell` in units of 0.0001; false for a
    // null cell or one past 64 bits.
    static bool unitsOfCell(const Cell& cell, int64_t& units);

  private:
    Form form_ = Form::Daily;
    int numbers_ = 0;
    // Each stored row's numbers (numbers_ a row), kNull for a null and
    // kUnread for a value that is no number of four places.
    std::vector<int64_t> units_;
    // Each stored row's texts (seven a row) side by side: each ends at its
    // `textEnds_`, a null one marked in `textNulls_`.
    std::string texts_;
    std::vector<uint32_t> textEnds_;
    std::vector<bool> textNulls_;
    // A row that holds anything the save would not write (a column the
    // run never fills set, a number that does not read).
    std::vector<bool> differs_;
};

}  // namespace settlement
