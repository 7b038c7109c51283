#pragma once
// The save's statements, each over many rows at once: on a server every
// statement is a round trip, so a day's or a period's rows are written in a
// few statements of many rows (a multi-row VALUES), whatever their number,
// each under SQLite's limit of bound values (host/services/batched_sql.h).
//
// A row's parameters, in every statement that writes one: its values (the
// numbers, then the texts: valueColumns()), then its key (warehouse, item,
// day or period), or, to update it on SQLite, its row id. The VALUES rows'
// first row casts each of its values to its column's type, so that the
// server types every column of the rows from it (a column of nulls and
// numbers alike); SQLite casts them to what the column's affinity stores.
//
// Internal to the engine (save.cpp).

#include <cstddef>
#include <string>
#include <vector>

#include "host/services/batched_sql.h"
#include "settlement/result_buffer.h"

namespace settlement {

// The rows one statement of `perRow` parameters a row takes at most.
using host::services::batched::rowsPerStatement;

// The table the form's rows are saved in.
const char* savedTable(Form form);
// The form's number columns (the period table has no sale_cost_tax).
int savedNumbers(Form form);
// The value columns in binding order: the numbers, then the texts.
std::vector<std::string> valueColumns(Form form);
// Calls number(cell) for each of the row's `nums` numbers, then text(t) for
// each of its texts: its values in valueColumns() order.
template <class Number, class Text>
void forEachValue(const ResultRow& r, int nums, Number&& number, Text&& text) {
    for (int c = 0; c < nums; ++c) number(r.n[c]);
    for (const ShortText* t :
         {&r.start_date, &r.end_date, &r.memo, &r.other1, &r.other2, &r.other3, &r.flag})
        text(*t);
}

// The columns the run never fills (the period table's own): a fresh insert
// leaves them null, so an update in place sets them null. None daily.
std::vector<std::string> unfilledColumns(Form form);

// How an update finds its stored row: by the table's key, on every engine;
// by SQLite's row id where it has one (the rows updated in their page
// order, without a lookup through the key index).
enum class UpdateBy { Key, RowId };

// The parameters one row takes in an insert, and in an update by `by`.
size_t insertParameters(Form form);
size_t updateParameters(Form form, UpdateBy by);
// The rows of the statement that writes `rows` rows (at most `most`): the
// next power of two, at most `most`. The rows past `rows` are bound null
// and write nothing; the statements of a session are so of a few texts
// whatever the rows of each day, each prepared once.
size_t statementRows(size_t rows, size_t most);

// INSERT of `rows` rows, each its values then its key; a row of a null
// day is left out.
std::string insertRowsSql(Form form, size_t rows);
// UPDATE of `rows` stored rows from a VALUES list, each its values then its
// key (or row id): every column written as an insert writes it, the
// columns the run does not fill set back to null; a null key updates
// nothing.
std::string updateRowsSql(Form form, size_t rows, UpdateBy by);
// DELETE of `rows` stored rows by their key (day or period, warehouse,
// item), three parameters a row; a null key deletes nothing.
std::string deleteRowsSql(Form form, size_t rows);

}  // namespace settlement
