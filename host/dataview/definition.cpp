/*
 * Parses and prints the text form of column types, splits slash-separated code tables into display
 * and value entries, finds columns and computed fields by name ignoring case, and names the style,
 * where-mode and argument-type enum values. ColumnType::parse accepts several aliases per kind,
 * such as varchar or integer, while toString writes one spelling per kind that parse reads back.
 */
#include "host/dataview/definition.h"

#include <cctype>
#include <charconv>

#include "host/value/ascii.h"

namespace host::dataview {

std::optional<ColumnType> ColumnType::parse(const std::string& text) {
    // The text is trimmed and lower-cased first, so " VarChar ( 13 ) " reads as base "varchar"
    // with size 13.
    std::string t = asciiLower(trimBlanks(text));
    ColumnType type;
    std::string base = t;
    std::optional<int> size;
    // Any '(' requires the text to end in ')'; the size is the whole trimmed text between them, so
    // "char()" or "char(1,2)" fails in from_chars or in the end-pointer test.
    if (auto open = t.find('('); open != std::string::npos) {
        if (t.back() != ')') return std::nullopt;
        base = trimBlanks(t.substr(0, open));
        std::string inner = trimBlanks(t.substr(open + 1, t.size() - open - 2));
        int n = 0;
        auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), n);
        // from_chars accepts a leading minus, hence the separate n < 0 test.
        if (ec != std::errc() || p != inner.data() + inner.size() || n < 0) return std::nullopt;
        size = n;
    }
    // Char aliases take an optional size; without one it stays 0, the unlimited width.
    if (base == "char" || base == "string" || base == "varchar") {
        type.kind = Char;
        type.size = size.value_or(0);
    } else if (base == "decimal") {
        // A decimal must give its scale, from 0 to 18.
        if (!size || *size > 18) return std::nullopt;
        type.kind = Decimal;
        type.size = *size;
    } else if (size) {
        return std::nullopt;
    } else if (base == "long" || base == "int" || base == "integer") {
        type.kind = Long;
    } else if (base == "number" || base == "real") {
        type.kind = Number;
    } else if (base == "date") {
        type.kind = Date;
    } else if (base == "datetime") {
        type.kind = DateTime;
    } else if (base == "time") {
        type.kind = Time;
    } else {
        return std::nullopt;
    }
    return type;
}

std::string ColumnType::toString() const {
    switch (kind) {
        case Char:
            // A zero size prints bare, which parse reads back as unlimited.
            return size > 0 ? "char(" + std::to_string(size) + ")" : "char";
        case Decimal:
            return "decimal(" + std::to_string(size) + ")";
        case Long:
            return "long";
        case Number:
            return "number";
        case Date:
            return "date";
        case DateTime:
            return "datetime";
        case Time:
            return "time";
    }
    return "char";
}

std::optional<std::vector<CodeEntry>> parseCodeTable(const std::string& text) {
    std::vector<CodeEntry> entries;
    size_t pos = 0;
    // Parts are split at '/'; empty parts are skipped, so a trailing slash is harmless and an
    // empty text gives an empty vector.
    while (pos < text.size()) {
        size_t slash = text.find('/', pos);
        std::string part =
            text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? text.size() : slash + 1;
        if (part.empty()) continue;
        size_t tab = part.find('\t');
        // Only the first tab splits, so the value may hold further tabs; one part without a tab
        // fails the whole table.
        if (tab == std::string::npos) return std::nullopt;
        entries.push_back({part.substr(0, tab), part.substr(tab + 1)});
    }
    return entries;
}

// A linear scan; the first case-insensitive match wins.
int Definition::columnIndex(const std::string& columnName) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (equalsNoCase(columns[i].name, columnName)) return static_cast<int>(i);
    return -1;
}

int Definition::computedIndex(const std::string& fieldName) const {
    for (size_t i = 0; i < computed.size(); ++i)
        if (equalsNoCase(computed[i].name, fieldName)) return static_cast<int>(i);
    return -1;
}

const char* toString(Style style) {
    switch (style) {
        case Style::Grid:
            return "grid";
        case Style::Freeform:
            return "freeform";
        case Style::Report:
            return "report";
    }
    // Fallbacks like this one cover values outside the listed cases.
    return "grid";
}

const char* toString(WhereMode mode) {
    switch (mode) {
        case WhereMode::Key:
            return "key";
        case WhereMode::KeyAndModified:
            return "key_and_modified";
        case WhereMode::KeyAndUpdatable:
            return "key_and_updatable";
    }
    return "key";
}

const char* toString(ArgumentType type) {
    switch (type) {
        case ArgumentType::String:
            return "string";
        case ArgumentType::Number:
            return "number";
        case ArgumentType::Decimal:
            return "decimal";
        case ArgumentType::Date:
            return "date";
        case ArgumentType::DateTime:
            return "datetime";
    }
    return "string";
}

}  // namespace host::dataview
