#pragma once
// The save's statements over rows bound whole (host/db/row_set.h,
// Transaction::executeEachRow): each writes a day's or a period's rows,
// however many, in one statement on a server (every statement a round trip)
// and a row at a time through one prepared statement on SQLite.
//
// A row's columns, in every statement that writes one: its values (the
// numbers, then the texts: valueColumns()), then its key (warehouse, item,
// day or period), or, to update it on SQLite, its row id.
//
// Internal to the engine (save.cpp).

#include <string>
#include <vector>

#include "host/db/row_set.h"
#include "settlement/result_buffer.h"

namespace settlement {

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

// The columns of the rows an insert writes (their values, then their key:
// `by` Key) or an update by `by` writes (their values, then their key or
// their row id).
std::vector<host::db::RowSet::Column> rowColumns(Form form, UpdateBy by);
// The columns of the keys a delete is given: warehouse, item, day or
// period.
std::vector<host::db::RowSet::Column> keyColumns();

// INSERT of new rows (rowColumns(form, UpdateBy::Key)).
std::string insertSql(Form form);
// UPDATE of stored rows (rowColumns(form, by)): every column written as an
// insert writes it, the columns the run does not fill set back to null.
std::string updateSql(Form form, UpdateBy by);
// DELETE of stored rows by their key (keyColumns()).
std::string deleteSql(Form form);

}  // namespace settlement
