/*
 * Builds a read-only grid definition from a query prepared on the transaction: the statement must
 * prepare, be read-only and return columns. Each named parameter becomes a string argument, and
 * each result column becomes a column whose type typeOf derives from the declared SQL type.
 */
#include "host/dataview/definition_from_sql.h"

#include <cctype>
#include <cstdlib>

#include "host/db/transaction.h"
#include "host/value/ascii.h"

namespace host::dataview {
namespace {

// The numbers inside "(p,s)" or "(n)"; empty when there are none.
std::vector<int> sizes(const std::string& type) {
    std::vector<int> out;
    const auto open = type.find('(');
    if (open == std::string::npos) return out;
    // Reads comma-separated integers after the first '(', skipping spaces; "decimal(10, 2)" gives
    // {10, 2}, and reading stops at the first thing that is not a number.
    const char* p = type.c_str() + open + 1;
    while (*p) {
        while (*p == ' ') ++p;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out.push_back(static_cast<int>(v));
        p = end;
        while (*p == ' ') ++p;
        if (*p != ',') break;
        ++p;
    }
    return out;
}

ColumnType typeOf(const std::string& declared) {
    if (declared.empty()) return {ColumnType::Char, 0};
    const std::string t = asciiLower(declared);
    const std::vector<int> n = sizes(t);
    // Prefixes are tested in this order so datetime and timestamp are caught before date and time.
    auto starts = [&](std::string_view prefix) { return t.rfind(prefix, 0) == 0; };
    if (starts("datetime") || starts("timestamp")) return {ColumnType::DateTime, 0};
    if (starts("date")) return {ColumnType::Date, 0};
    if (starts("time")) return {ColumnType::Time, 0};
    if (starts("numeric") || starts("decimal") || starts("money")) {
        // The scale is the second number; money without one gets 4 and numeric or decimal 0, so
        // "numeric(10)" gives decimal(0).
        return {ColumnType::Decimal, n.size() >= 2 ? n[1] : (starts("money") ? 4 : 0)};
    }
    // Any declared type containing "int" anywhere, such as integer or bigint, becomes long.
    if (t.find("int") != std::string::npos) return {ColumnType::Long, 0};
    if (starts("real") || starts("float") || starts("double")) return {ColumnType::Number, 0};
    // Everything else is text sized by its first number: varchar(13) gives char(13).
    return {ColumnType::Char, n.empty() ? 0 : n[0]};
}

}  // namespace

Result<std::shared_ptr<const Definition>> definitionFromSql(db::Transaction& tx,
                                                            std::string_view sql) {
    auto fail = [](std::string text) { return Status::failure(std::move(text)); };
    db::Statement stmt = tx.prepare(sql);
    if (!stmt.valid()) return tx.status();
    if (!stmt.readOnly() || stmt.columnCount() == 0) {
        return fail("not a query: " + std::string(sql));
    }

    auto def = std::make_shared<Definition>();
    def->style = Style::Grid;
    def->sql = std::string(sql);
    def->readOnly = true;
    // Parameters are numbered from 1, result columns from 0.
    for (int i = 1; i <= stmt.parameterCount(); ++i) {
        const std::string name = stmt.parameterName(i);
        // The first character is a prefix and is stripped below; an empty name is refused.
        if (name.empty() || (name[0] != ':' && name[0] != '@' && name[0] != '$')) {
            return fail("the query's parameters must be named (:name)");
        }
        def->arguments.push_back(Argument{name.substr(1), ArgumentType::String, false, {}, {}});
    }
    for (int c = 0; c < stmt.columnCount(); ++c) {
        Column column;
        column.name = asciiLower(stmt.columnName(c));
        column.type = typeOf(stmt.columnDeclaredType(c));
        column.label = column.name;
        // Checked before the push so the new column cannot find itself.
        if (def->columnIndex(column.name) >= 0) {
            return fail("the query names column '" + column.name + "' twice");
        }
        def->columns.push_back(std::move(column));
    }
    return def;
}

}  // namespace host::dataview
