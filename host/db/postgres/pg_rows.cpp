#include "host/db/postgres/pg_rows.h"

#include <charconv>

#include "host/db/engine.h"
#include "host/db/row_set.h"

namespace host::db::pg {

namespace {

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

// A decimal's exact text: its digits with `scale` of them after the point;
// those that fit 64 bits written here, the others as Decimal writes them.
void appendNumber(std::string& out, const Decimal& d) {
    const int128 units = d.units();
    const int scale = d.scale();
    if (units > INT64_MAX || units < -INT64_MAX || scale > 18) {
        out += d.toString();
        return;
    }
    const bool negative = units < 0;
    uint64_t m = static_cast<uint64_t>(negative ? -units : units);
    char digits[24];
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

void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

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
    return "(SELECT * FROM unnest(" + arrays + ") AS jxc_rows(" + names + "))";
}

std::string arrayText(const RowSet& rows, size_t col) {
    std::string out;
    const RowSet::Kind kind = rows.columns()[col].kind;
    out.reserve(rows.size() * 8 + 2);
    out.push_back('{');
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out.push_back(',');
        if (rows.isNull(r, col)) {
            out += "NULL";
            continue;
        }
        switch (kind) {
            case RowSet::Kind::Text:
            case RowSet::Kind::DateTime:
                appendQuoted(out, rows.textAt(r, col));
                break;
            case RowSet::Kind::Number:
                appendNumber(out, rows.numberAt(r, col));
                break;
            case RowSet::Kind::Integer: {
                char buf[24];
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
