/*
 * Holds the stored rows read back for a save's range in flat arrays: numbers_ int64 units per row,
 * seven texts per row packed into one string with their ends and null flags, and one differs flag
 * per row. columns() names what the reading query selects after the key. clear() must come first,
 * then add() takes each fetched row in that column order, and same() compares row k with a result
 * row by the index at which it was read.
 */
#include "settlement/stored_rows.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "settlement/save_statements.h"

namespace settlement {

namespace {

// No real value can take these two sentinels: unitsOfText stays below 10^18 in size, and
// unitsOfCell rejects anything below INT64_MIN + 2.
constexpr int64_t kNull = INT64_MIN;
constexpr int64_t kUnread = INT64_MIN + 1;
constexpr size_t kTexts = 7;  // start_date, end_date, memo, other1..other3, flag
constexpr int kPlaces = 4;
// Indexed by the number of missing places, 0 to 4.
constexpr std::array<int64_t, kPlaces + 1> kPow10 = {1, 10, 100, 1000, 10000};

// A result row's texts in the order the save writes them.
std::array<const ShortText*, kTexts> textsOf(const ResultRow& r) {
    return {&r.start_date, &r.end_date, &r.memo, &r.other1, &r.other2, &r.other3, &r.flag};
}

}  // namespace

std::string StoredRows::columns(Form form) {
    std::string cols;
    for (const std::string& c : valueColumns(form)) (cols += cols.empty() ? "" : ", ") += c;
    // Each unfilled column is written with a leading ", ", which assumes at least one value
    // column. For example, value columns a, b and unfilled c give "a, b, c".
    for (const std::string& c : unfilledColumns(form)) (cols += ", ") += c;
    return cols;
}

void StoredRows::clear(Form form) {
    form_ = form;
    numbers_ = savedNumbers(form);
    units_.clear();
    texts_.clear();
    textEnds_.clear();
    textNulls_.clear();
    differs_.clear();
}

void StoredRows::add(const host::db::Statement& st, int first) {
    bool differs = false;
    int c = first;
    for (int i = 0; i < numbers_; ++i, ++c) {
        int64_t units = kNull;
        // A number that does not read is stored as kUnread and marks the whole row as different,
        // so the row is rewritten.
        if (!st.columnIsNull(c) && !unitsOfText(st.columnText(c), units)) {
            units = kUnread;
            differs = true;
        }
        units_.push_back(units);
    }
    for (size_t i = 0; i < kTexts; ++i, ++c) {
        const bool null = st.columnIsNull(c);
        if (!null) texts_.append(st.columnText(c));
        // A null text still records an end, so each row has exactly kTexts ends and row k's texts
        // start at index k * kTexts.
        textEnds_.push_back(static_cast<uint32_t>(texts_.size()));
        textNulls_.push_back(null);
    }
    const size_t unfilled = unfilledColumns(form_).size();
    // In the period form, a set column that the run never fills means the stored row is not what
    // the save would write.
    for (size_t i = 0; i < unfilled; ++i, ++c)
        if (!st.columnIsNull(c)) differs = true;
    differs_.push_back(differs);
}

bool StoredRows::same(size_t k, const ResultRow& row) const {
    // A row flagged when it was read never matches, so its numbers are not looked at.
    if (differs_[k]) return false;
    const int64_t* stored = units_.data() + k * static_cast<size_t>(numbers_);
    for (int c = 0; c < numbers_; ++c) {
        const Cell& cell = row.n[static_cast<size_t>(c)];
        if (!cell) {
            // A null cell matches only a stored null.
            if (stored[c] != kNull) return false;
            continue;
        }
        int64_t units = 0;
        // A cell that will not scale to 64-bit units counts as different.
        if (stored[c] == kNull || !unitsOfCell(cell, units) || units != stored[c]) return false;
    }
    const auto texts = textsOf(row);
    // Row k's texts begin where row k-1's last text ended; for k = 2 that is textEnds_[13].
    size_t from = k == 0 ? 0 : textEnds_[k * kTexts - 1];
    for (size_t t = 0; t < kTexts; ++t) {
        const size_t at = k * kTexts + t;
        const size_t to = textEnds_[at];
        const ShortText& text = *texts[t];
        // The null flags must agree before the bytes are compared.
        if (textNulls_[at] != !text) return false;
        if (text && *text != std::string_view(texts_).substr(from, to - from)) return false;
        from = to;
    }
    return true;
}

// Example: "12.5" reads 3 digits with 1 place, adds 3 zero places and gives 125 * 1000 = 125000.
// "-0.00010" gives -1, since a zero fifth place is allowed. "1.23456", "." and "-" return false.
bool StoredRows::unitsOfText(std::string_view text, int64_t& units) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    // At most 18 digits, the places included: the value fits 64 bits.
    constexpr int kMostDigits = 18;
    int64_t value = 0;
    int digits = 0, places = -1;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (ch < '0' || ch > '9') return false;
        if (places == kPlaces) {
            if (ch != '0') return false;  // a fifth place that is not zero
            continue;
        }
        if (places >= 0) ++places;
        if (++digits > kMostDigits) return false;
        value = value * 10 + (ch - '0');
    }
    const int missing = kPlaces - std::max(places, 0);  // places to add as zeros
    // The 18-digit limit includes the zeros added, so the multiplication below cannot overflow.
    if (digits == 0 || digits + missing > kMostDigits) return false;
    value *= kPow10[static_cast<size_t>(missing)];
    units = negative ? -value : value;
    return true;
}

// Fast path: under 10^14, times at most 10^4, stays below 10^18. Example: 125 at scale 1 gives 125
// * 1000 = 125000.
bool StoredRows::unitsOfCell(const Cell& cell, int64_t& units) {
    if (!cell) return false;
    // A number of at most four places below 10^14 units: scaled exactly.
    constexpr int64_t kSafe = 100000000000000;
    int64_t small = 0;
    int scale = 0;
    if (cell.small(small, scale) && scale >= 0 && scale <= kPlaces && small > -kSafe &&
        small < kSafe) {
        units = small * kPow10[static_cast<size_t>(kPlaces - scale)];
        return true;
    }
    const host::Decimal stored = cell->rounded(kPlaces);
    // A rounded value with a negative scale is not scaled up here; it counts as different.
    if (stored.scale() < 0 || stored.scale() > kPlaces) return false;
    const host::int128 u = stored.units() * kPow10[static_cast<size_t>(kPlaces - stored.scale())];
    if (u < INT64_MIN + 2 || u > INT64_MAX) return false;
    units = static_cast<int64_t>(u);
    return true;
}

}  // namespace settlement
