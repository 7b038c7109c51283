/*
 * Decides whether a document shown in a window still equals its stored copy. The constructor
 * requires every table and line column of the shape to be an identifier, because these names are
 * pasted into SQL. matches() first compares the shown header fields, except the approval stamps,
 * with the stored header row. It then reads every stored line and turns stored and shown lines
 * alike into Cells by the shape's column kinds. The two sides are compared as sorted lists, so
 * line order does not matter.
 */
#include "host/services/stored_copy.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

#include "host/db/transaction.h"
#include "host/services/stored_value.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::services {
namespace {

// One compared value: a key (none for a line never stored), a text or a
// number.
using Cell = std::variant<std::optional<int64_t>, std::string, Decimal>;
using Line = std::vector<Cell>;

// A key compares as an integer, or as none for NULL. A number compares as a decimal, rounded to
// the column's scale when that scale is 0 or more. Anything else compares as text with its blanks
// trimmed, after the switch.
Cell cellOf(const CopyColumn& column, const Value& value) {
    switch (column.value) {
        case CopyValue::Key:
            return value.isNull() ? std::nullopt : value.toInteger();
        case CopyValue::Number: {
            const Decimal number = dec2dec(value);
            return column.scale >= 0 ? number.rounded(column.scale) : number;
        }
        case CopyValue::Text:
            break;
    }
    return trimBlanks(str2str(value));
}

Line lineOf(const std::vector<CopyColumn>& columns, const std::vector<Value>& values) {
    Line line;
    line.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        line.push_back(cellOf(columns[i], i < values.size() ? values[i] : Value()));
    return line;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    // Names are separated by ", " with none trailing: {a, b} gives "a, b".
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

StoredCopy::StoredCopy(db::Transaction& tx, StoredCopyShape shape)
    : tx_(tx), shape_(std::move(shape)) {
    // An empty list of line columns is refused too, since the line SELECT would select nothing.
    bool names = isIdentifier(shape_.headerTable) && isIdentifier(shape_.lineTable) &&
                 !shape_.lineColumns.empty();
    for (const CopyColumn& column : shape_.lineColumns) names = names && isIdentifier(column.name);
    if (!names) throw std::invalid_argument("StoredCopy: a table or column is no name");
}

Result<bool> StoredCopy::matches(std::string_view sheetNo, const ShownCopy& shown) {
    const db::Params key = {{"sheet", Value(sheetNo)}};
    // The header's fields as the window read them, but the approval's stamps.
    std::vector<const HeaderField*> compared;
    std::vector<std::string> columns;
    for (const HeaderField& field : shown.header) {
        // Header field names come from the caller, so each call checks them before they enter the
        // SQL.
        if (!isIdentifier(field.column))
            throw std::invalid_argument("StoredCopy: a header field is no name");
        if (std::find(shape_.headerStamps.begin(), shape_.headerStamps.end(), field.column) !=
            shape_.headerStamps.end())
            continue;
        compared.push_back(&field);
        columns.push_back(field.column);
    }
    std::vector<Value> header;
    const db::SqlCode found =
        tx_.selectInto("SELECT " + (columns.empty() ? std::string("1") : joined(columns)) +
                           " FROM " + shape_.headerTable + " WHERE sheet_no = :sheet",
                       key, header);
    if (found == db::kSqlFailed) return tx_.status();
    // A header that is not stored means the copies differ; it is not an error.
    if (found == db::kSqlNotFound) return false;
    // The stored values come in the order of `compared`; the loop stops at the shorter of the two
    // lists.
    for (size_t i = 0; i < compared.size() && i < header.size(); ++i) {
        if (!sameStoredValue(compared[i]->value, header[i])) return false;
    }

    std::vector<std::string> lineColumns;
    for (const CopyColumn& column : shape_.lineColumns) lineColumns.push_back(column.name);
    db::Cursor cursor = tx_.declare("SELECT " + joined(lineColumns) + " FROM " + shape_.lineTable +
                                    " WHERE sheet_no = :sheet");
    if (cursor.open(key) != db::kSqlOk) return tx_.status();
    std::vector<Line> stored;
    std::vector<Value> row;
    db::SqlCode fetched = db::kSqlOk;
    while ((fetched = cursor.fetch(row)) == db::kSqlOk)
        stored.push_back(lineOf(shape_.lineColumns, row));
    // Closing would clear the transaction's account of a failed read.
    if (fetched == db::kSqlFailed) return tx_.status();
    cursor.close();

    std::vector<Line> held;
    held.reserve(shown.lines.size());
    for (const std::vector<Value>& line : shown.lines)
        held.push_back(lineOf(shape_.lineColumns, line));
    // Sorting both sides makes the result independent of line order, while a duplicated line still
    // has to occur equally often on both sides.
    std::sort(stored.begin(), stored.end());
    std::sort(held.begin(), held.end());
    // A shown line never stored carries an empty key, so a copy with a new line never matches its
    // stored lines.
    return stored == held;
}

}  // namespace host::services
