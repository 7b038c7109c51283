/*
 * Builds server array literals column by column, and the UPDATE, INSERT and DELETE statements that
 * unnest those arrays back into rows. ArrayColumns grows one text per column: the first element
 * opens it with '{', and the first call to array() closes it with '}'. appendValues feeds a row's
 * numbers, then its texts. The first savedNumbers columns are typed numeric, and the rest and the
 * keys are typed varchar.
 */
#include "settlement/array_rows.h"

#include <cstdlib>

#include "settlement/save_statements.h"

namespace settlement {

namespace {

constexpr const char* kKeys[] = {"branch_no", "item_no", "oper_date"};

// units / 10^scale as a decimal text ("-12.5" of -125 at scale 1).
void appendUnits(std::string& out, int64_t units, int scale) {
    const bool negative = units < 0;
    // The magnitude in an unsigned number: INT64_MIN has no positive twin.
    uint64_t m =
        negative ? uint64_t{0} - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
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
        // The point goes after the digit at position scale, counting from the last digit of the
        // units.
        if (i == scale && scale > 0) out.push_back('.');
    }
}

// The statement's parameters as arrays of `types`, named as `names`.
std::string unnestOf(const std::vector<std::string>& names, const std::vector<const char*>& types) {
    std::string args, cols;
    for (size_t c = 0; c < names.size(); ++c) {
        if (c) args += ", ", cols += ", ";
        args += std::string("CAST(? AS ") + types[c] + "[])";
        cols += names[c];
    }
    return "unnest(" + args + ") AS v(" + cols + ")";
}

std::vector<const char*> valueTypes(Form form) {
    std::vector<const char*> types(static_cast<size_t>(savedNumbers(form)), "numeric");
    types.resize(valueColumns(form).size(), "varchar");
    return types;
}

std::vector<std::string> keyNames() {
    return {std::begin(kKeys), std::end(kKeys)};
}

}  // namespace

std::string& ArrayColumns::next(size_t c) {
    std::string& t = texts_[c];
    // The first element opens the array, and each later element is preceded by a comma.
    t.push_back(t.empty() ? '{' : ',');
    return t;
}

void ArrayColumns::number(size_t c, const Cell& v) {
    if (!v) return null(c);
    std::string& t = next(c);
    int64_t units = 0;
    int scale = 0;
    // Only small cells with at most four places are written straight from their units. Every other
    // value is rounded to four places through the decimal.
    if (v.small(units, scale) && scale <= 4) {
        appendUnits(t, units, scale);
        return;
    }
    t += v->rounded(4).toString();
}

void ArrayColumns::text(size_t c, std::string_view v) {
    std::string& t = next(c);
    t.push_back('"');
    for (const char ch : v) {
        if (ch == '"' || ch == '\\') t.push_back('\\');
        t.push_back(ch);
    }
    t.push_back('"');
}

void ArrayColumns::text(size_t c, const ShortText& v) {
    if (v)
        text(c, *v);
    else
        null(c);
}

void ArrayColumns::null(size_t c) {
    next(c) += "NULL";
}

const std::string& ArrayColumns::array(size_t c) {
    // closed_ grows to the column count on the first call.
    if (closed_.size() < texts_.size()) closed_.resize(texts_.size());
    std::string& t = texts_[c];
    // Closing only once keeps repeated calls from appending another '}'. A column with no elements
    // gives {}.
    if (!closed_[c]) {
        if (t.empty()) t.push_back('{');
        t.push_back('}');
        closed_[c] = true;
    }
    return t;
}

size_t appendValues(ArrayColumns& a, const ResultRow& r, int nums, size_t at) {
    size_t i = at;
    forEachValue(
        r, nums, [&](const Cell& v) { a.number(i++, v); },
        [&](const ShortText& t) { a.text(i++, t); });
    return i;
}

std::string updateArraysSql(Form form) {
    const std::string table = savedTable(form);
    std::vector<std::string> names = valueColumns(form);
    std::string sets;
    for (const std::string& c : names) sets += c + " = v." + c + ", ";
    for (const std::string& c : unfilledColumns(form)) sets += c + " = NULL, ";
    // Drops the ", " after the last assignment.
    sets.resize(sets.size() - 2);
    std::vector<const char*> types = valueTypes(form);
    // The key arrays follow the value arrays under k_ names, and the WHERE matches each stored row
    // to its element on all three keys.
    for (const std::string& k : keyNames()) names.push_back("k_" + k), types.push_back("varchar");
    return "UPDATE " + table + " SET " + sets + " FROM " + unnestOf(names, types) + " WHERE " +
           table + ".oper_date = v.k_oper_date AND " + table + ".branch_no = v.k_branch_no AND " +
           table + ".item_no = v.k_item_no";
}

std::string insertArraysSql(Form form) {
    std::vector<std::string> names = valueColumns(form);
    std::vector<const char*> types = valueTypes(form);
    std::string cols;
    for (const std::string& c : names) cols += c + ", ";
    for (const std::string& k : keyNames()) names.push_back(k), types.push_back("varchar");
    // Elements whose oper_date is null are not inserted.
    return std::string("INSERT INTO ") + savedTable(form) + " (" + cols +
           "branch_no, item_no, oper_date) SELECT * FROM " + unnestOf(names, types) +
           " WHERE v.oper_date IS NOT NULL";
}

std::string deleteArraysSql(Form form) {
    // The three key arrays, unnested together, give the key tuples to delete.
    return std::string("DELETE FROM ") + savedTable(form) +
           " WHERE (branch_no, item_no, oper_date) IN (SELECT * FROM " +
           unnestOf(keyNames(), {"varchar", "varchar", "varchar"}) + ")";
}

}  // namespace settlement
