/*
 * Binds a whole RowSet on the server as one array parameter per column. rowSource writes the FROM
 * source that casts each parameter to its column's array type and unnests them back into rows;
 * rowsParameter names those parameters; arrayText writes each column's values in row order, so
 * unnest lines them up again.
 */
#include "host/db/postgres/pg_rows.h"

#include <charconv>
#include <cstdint>

#include "host/db/engine.h"
#include "host/db/row_set.h"

namespace host::db::pg {

namespace {

// All four kinds are covered; text[] is returned only for a value outside the enum.
const char* arrayType(RowSet::Kind kind) {
    switch (kind) {
        case RowSet::Kind::Text:
            return "text[]";
        case RowSet::Kind::Number:
            return "numeric[]";
        case RowSet::Kind::Integer:
            return "bigint[]";
        case RowSet::Kind::DateTime:
            return "timestamp[]";
    }
    return "text[]";
}

// units / 10^scale as its exact decimal text ("-12.5" of -125 at scale 1).
void appendUnits(std::string& out, int64_t units, int scale) {
    const bool negative = units < 0;
    // The magnitude in an unsigned number: INT64_MIN has no positive twin.
    uint64_t m =
        negative ? uint64_t{0} - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    char digits[48];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (n <= scale) digits[n++] = '0';
    if (negative) out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (i == scale && scale > 0) out.push_back('.');
    }
}

// Quoting every text keeps commas, braces, blanks and the word NULL inside it part of the value.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

// Column 0 gets the suffix _1: suffixes count from 1.
std::string rowsParameter(size_t col) {
    return std::string(kRowsParameter) + "_" + std::to_string(col + 1);
}

std::string rowSource(const RowSet& rows) {
    std::string arrays, names;
    const auto& columns = rows.columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) arrays += ", ", names += ", ";
        arrays += "CAST(" + rowsParameter(c) + " AS " + arrayType(columns[c].kind) + ")";
        names += columns[c].name;
    }
    // The alias gives the columns the set's names, so the statement reads them as ordinary
    // columns.
    return "(SELECT * FROM unnest(" + arrays + ") AS jxc_rows(" + names + "))";
}

std::string arrayText(const RowSet& rows, size_t col) {
    std::string out;
    const RowSet::Kind kind = rows.columns()[col].kind;
    out.reserve(rows.size() * 8 + 2);
    out.push_back('{');
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out.push_back(',');
        // The unquoted NULL is the array syntax's null; a text "NULL" is quoted by appendQuoted
        // and stays a text.
        if (rows.isNull(r, col)) {
            out += "NULL";
            continue;
        }
        switch (kind) {
            case RowSet::Kind::Text:
            case RowSet::Kind::DateTime:
                appendQuoted(out, rows.textAt(r, col));
                break;
            case RowSet::Kind::Number: {
                int64_t units = 0;
                int scale = 0;
                // A number that fits as integer units and a scale is written digit by digit; any
                // other through its own toString.
                if (rows.smallNumberAt(r, col, units, scale))
                    appendUnits(out, units, scale);
                else
                    out += rows.numberAt(r, col).toString();
                break;
            }
            case RowSet::Kind::Integer: {
                char buf[24];
                // 24 bytes hold the 20 characters of the longest int64 with its sign.
                const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rows.integerAt(r, col));
                out.append(buf, end);
                break;
            }
        }
    }
    out.push_back('}');
    return out;
}

}  // namespace host::db::pg
