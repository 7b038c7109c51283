/*
 * Reads each column's limit from its declared type and fits a value to it. readTableLimits
 * prepares a query over the table only to read column names and declared types; fromDeclaredType
 * strips blanks, lowers case and matches type names by prefix or whole name. fitColumn hands a
 * value to fitDecimal, fitInteger or fitText by kind, each answering either the value to write or
 * a refusal phrase. A null, or a column of kind Other, passes unchanged.
 */
#include "host/db/column_limits.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>

#include "host/db/exact_storage.h"
#include "host/db/transaction.h"
#include "host/value/ascii.h"

namespace host::db {

namespace {

// Blanks are dropped as well as case lowered, so "CHARACTER VARYING(20)" becomes
// "charactervarying(20)", the spelling the name lists below test for.
std::string lowered(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The numbers in "(16,4)" after the type's name; empty when there are none.
std::vector<int> typeArguments(const std::string& type, size_t open) {
    std::vector<int> args;
    if (open >= type.size() || type[open] != '(') return args;
    // Example: "(16,4)" gives {16, 4}; "(,4)", "(16,)", any other character, a number past 100000
    // or no closing parenthesis give an empty list.
    int n = 0;
    bool digits = false;
    for (size_t i = open + 1; i < type.size(); ++i) {
        const char c = type[i];
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            digits = true;
            if (n > 100000) return {};
        } else if ((c == ',' || c == ')') && digits) {
            args.push_back(n);
            n = 0;
            digits = false;
            if (c == ')') return args;
        } else {
            return {};
        }
    }
    return {};
}

bool startsWith(const std::string& text, std::string_view head) {
    return text.compare(0, head.size(), head) == 0;
}

// 10^n as a decimal, n below 38.
Decimal powerOfTen(int n) {
    // int128 holds 10^37, the largest asked for, since precision stays below 38.
    int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return Decimal::fromUnits(p, 0);
}

std::optional<Decimal> numberOf(const Value& value) {
    if (value.type() == ValueType::String) return Decimal::parse(value.str());
    if (value.isNumber()) return value.toDecimal();
    return std::nullopt;
}

ColumnFit refused(std::string reason) {
    return ColumnFit{Value(), std::move(reason)};
}

std::string quotedNumber(const Value& value) {
    return "“" + value.toString() + "”";
}

ColumnFit fitDecimal(const ColumnLimit& limit, const Value& value) {
    const std::optional<Decimal> typed = numberOf(value);
    if (!typed) return refused("的数值" + quotedNumber(value) + "不是数字");
    Decimal d = *typed;
    if (limit.precision > 0) {
        // Rounded before the range test: in numeric(5,2), 999.996 rounds to 1000.00, which reaches
        // the bound 10^3 and is refused.
        if (d.scale() > limit.scale) d = d.rounded(limit.scale);
        const int whole = limit.precision - limit.scale;
        const Decimal bound = powerOfTen(whole);
        if (d >= bound || d <= -bound) {
            return refused("的数值“" + typed->normalized().toString() + "”超出范围，整数部分最多" +
                           std::to_string(whole) + "位");
        }
    }
    // Tested for every decimal, including one of a column with no precision.
    if (!storesExactly(d)) {
        return refused("的数值“" + typed->normalized().toString() + "”超过" +
                       std::to_string(kExactDigits) + "位数字，数据库不能精确保存");
    }
    // The given value comes back only when it was already a Decimal that rounding changed in
    // neither amount nor scale; a string or an integer always becomes a new Decimal value.
    if (value.type() == ValueType::Decimal && d == *typed && d.scale() == typed->scale())
        return ColumnFit{value, {}};
    return ColumnFit{Value(d), {}};
}

ColumnFit fitInteger(const ColumnLimit& limit, const Value& value) {
    const std::optional<Decimal> typed = numberOf(value);
    if (!typed) return refused("的数值" + quotedNumber(value) + "不是数字");
    const Decimal whole = typed->rounded(0);
    // Any bits other than 16 or 32 counts as 64.
    const int bits = limit.bits == 16 || limit.bits == 32 ? limit.bits : 64;
    const int64_t most = bits == 16   ? std::numeric_limits<int16_t>::max()
                         : bits == 32 ? std::numeric_limits<int32_t>::max()
                                      : std::numeric_limits<int64_t>::max();
    // The low end is one past the negated high end: -32768 for a smallint.
    const int64_t least = -most - 1;
    if (whole > Decimal(most) || whole < Decimal(least)) {
        return refused("的数值“" + typed->normalized().toString() + "”超出范围（" +
                       std::to_string(least) + "至" + std::to_string(most) + "）");
    }
    if (value.type() == ValueType::Integer) return ColumnFit{value, {}};
    // A fraction or a numeric string becomes the rounded whole number as an integer value.
    return ColumnFit{Value(whole.toInt64()), {}};
}

// The byte where the text's `n`-th character ends (the whole text when it
// has fewer).
size_t bytesOfCharacters(std::string_view text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are skipped, so the answer is the first byte of character
        // n: "ab" with n = 1 gives 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == n) return i;
        ++chars;
    }
    return text.size();
}

ColumnFit fitText(const ColumnLimit& limit, const Value& value) {
    // Length 0 (text, or char and varchar with no length) takes any text.
    if (limit.length <= 0) return ColumnFit{value, {}};
    // A value that is not text is measured by its text form.
    const std::string text = value.toString();
    const size_t count = characterCount(text);
    if (count <= static_cast<size_t>(limit.length)) return ColumnFit{value, {}};
    // Blanks past the length are dropped, as the server drops them.
    const size_t cut = bytesOfCharacters(text, static_cast<size_t>(limit.length));
    // Example for varchar(3): "abc  " has 5 characters but only blanks past byte 3, so it is
    // written as "abc"; "abcd" is refused.
    if (text.find_first_not_of(' ', cut) == std::string::npos)
        return ColumnFit{Value(text.substr(0, cut)), {}};
    return refused("的内容有" + std::to_string(count) + "个字，最多只能保存" +
                   std::to_string(limit.length) + "个字");
}

}  // namespace

ColumnLimit ColumnLimit::fromDeclaredType(std::string_view declared) {
    const std::string type = lowered(declared);
    ColumnLimit limit;
    // A precision outside 1..37, more than two arguments or a scale past the precision leave
    // precision 0: a decimal with no digit limit.
    for (std::string_view name : {"numeric", "decimal"}) {
        if (!startsWith(type, name)) continue;
        limit.kind = Kind::Decimal;
        const std::vector<int> args = typeArguments(type, name.size());
        if (!args.empty() && args.size() <= 2 && args[0] > 0 && args[0] < 38) {
            limit.precision = args[0];
            limit.scale = args.size() == 2 ? args[1] : 0;
            if (limit.scale > limit.precision) limit.precision = limit.scale = 0;
        }
        return limit;
    }
    // "character" is tried before "char": "char" is also its prefix, and argument parsing there
    // would meet 'a' instead of '(' and find no length.
    for (std::string_view name : {"charactervarying", "varchar", "character", "nchar", "char"}) {
        if (!startsWith(type, name)) continue;
        limit.kind = Kind::Text;
        const std::vector<int> args = typeArguments(type, name.size());
        // Exactly one argument sets the length; none leaves the text unlimited.
        if (args.size() == 1) limit.length = args[0];
        return limit;
    }
    if (type == "text") {
        limit.kind = Kind::Text;
        return limit;
    }
    // Integer names match whole, not as prefixes; any other type ("real", "date") stays Other.
    if (type == "smallint" || type == "int2") {
        limit.kind = Kind::Integer;
        limit.bits = 16;
    } else if (type == "integer" || type == "int" || type == "int4") {
        limit.kind = Kind::Integer;
        limit.bits = 32;
    } else if (type == "bigint" || type == "int8") {
        limit.kind = Kind::Integer;
        limit.bits = 64;
    }
    return limit;
}

ColumnFit fitColumn(const ColumnLimit& limit, const Value& value) {
    if (value.isNull()) return ColumnFit{value, {}};
    switch (limit.kind) {
        case ColumnLimit::Kind::Decimal:
            return fitDecimal(limit, value);
        case ColumnLimit::Kind::Integer:
            return fitInteger(limit, value);
        case ColumnLimit::Kind::Text:
            return fitText(limit, value);
        case ColumnLimit::Kind::Other:
            break;
    }
    return ColumnFit{value, {}};
}

std::string columnRefusalText(const std::string& where, const std::string& label,
                              const std::string& reason) {
    return where + "“" + label + "”" + reason + "，请修改后再保存";
}

size_t characterCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

const ColumnLimit* TableLimits::find(std::string_view column) const {
    // Matched case-insensitively by a walk through the columns, the first of equal names
    // answering.
    const std::string name = lowered(column);
    for (const auto& [n, limit] : columns_)
        if (n == name) return &limit;
    return nullptr;
}

Result<TableLimits> readTableLimits(Transaction& tx, std::string_view table) {
    // The name stands in the statement's text: a plain name only.
    if (!host::isIdentifier(table))
        return Status::failure("表名[" + std::string(table) + "]不是一个名称，无法读取它的列");
    // The statement is only prepared, never stepped; its column names and declared types are all
    // that is read.
    const Statement stmt = tx.prepare("SELECT * FROM " + std::string(table));
    if (!stmt.valid()) return tx.status();
    std::vector<std::pair<std::string, ColumnLimit>> columns;
    columns.reserve(static_cast<size_t>(stmt.columnCount()));
    for (int c = 0; c < stmt.columnCount(); ++c) {
        // Names are lowered here as find lowers the name it is asked for, so the two compare.
        columns.emplace_back(lowered(stmt.columnName(c)),
                             ColumnLimit::fromDeclaredType(stmt.columnDeclaredType(c)));
    }
    return TableLimits(std::move(columns));
}

}  // namespace host::db
