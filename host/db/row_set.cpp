/*
 * Holds rows column by column, checking each value against its column's kind as it is added. Each
 * adder looks at the column at at_, converts the value where needed, and calls next(). next()
 * moves at_ on and counts a row once the last column is filled. A null stores a placeholder so
 * that its column's vectors stay indexed by row. Problems never throw: refuse() keeps the first
 * reason and mismatch() reports it, or reports an unfinished row. The readers index the column's
 * vectors by row.
 */
#include "host/db/row_set.h"

#include <algorithm>

namespace host::db {

namespace {

// The first character must not be a digit, and every character must be an ASCII letter, digit or
// '_': "qty_2" passes, while "2qty" and "" fail.
bool plainName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// The kind's name, used in refusal texts.
const char* kindName(RowSet::Kind kind) {
    switch (kind) {
        case RowSet::Kind::Text:
            return "文字";
        case RowSet::Kind::Number:
            return "数字";
        case RowSet::Kind::Integer:
            return "整数";
        case RowSet::Kind::DateTime:
            return "日期时间";
    }
    return "?";
}

}  // namespace

RowSet::RowSet(std::vector<Column> columns) : columns_(std::move(columns)) {
    cells_.resize(columns_.size());
    // Each Cells carries its kind, so the inline number() fast path can check the column without
    // looking at columns_.
    for (size_t col = 0; col < columns_.size(); ++col) cells_[col].kind = columns_[col].kind;
    // A set with no columns or too many is still built but refused. On an empty set every adder
    // returns at once.
    if (columns_.empty() || columns_.size() > kMostColumns)
        refuse("一次写入的数据应有1到" + std::to_string(kMostColumns) + "列，而不是" +
               std::to_string(columns_.size()) + "列");
    for (const Column& c : columns_)
        if (!plainName(c.name)) refuse("列名“" + c.name + "”不合规");
}

// Only the first reason is kept, so mismatch() reports the earliest problem.
void RowSet::refuse(std::string why) {
    if (mismatch_.empty()) mismatch_ = std::move(why);
}

std::string RowSet::mismatch() const {
    if (!mismatch_.empty()) return mismatch_;
    // A nonzero at_ means a row was started but not finished.
    if (at_ != 0) return "最后一行数据不完整";
    return {};
}

void RowSet::reserve(size_t rows) {
    for (size_t col = 0; col < columns_.size(); ++col) {
        Cells& c = cells_[col];
        c.nulls.reserve(rows);
        // Only the vectors the kind uses are reserved: a Number column falls through to reserve
        // its units as well as its scales.
        switch (columns_[col].kind) {
            case Kind::Text:
            case Kind::DateTime:
                c.ends.reserve(rows);
                break;
            case Kind::Number:
                c.scales.reserve(rows);
                [[fallthrough]];
            case Kind::Integer:
                c.units.reserve(rows);
                break;
        }
    }
}

RowSet::Cells& RowSet::next(Kind expected) {
    const size_t col = at_;
    const Kind kind = columns_[col].kind;
    const bool texts = kind == Kind::Text || kind == Kind::DateTime;
    // Text and DateTime accept each other's values; otherwise the kinds must match. A refused
    // value still moves the cursor on.
    if (kind != expected && !(texts && (expected == Kind::Text || expected == Kind::DateTime)))
        refuse("第" + std::to_string(rows_ + 1) + "行“" + columns_[col].name + "”列应为" +
               kindName(kind) + "，却是" + kindName(expected));
    // With 2 columns, the second value sets at_ back to 0 and rows_ to 1.
    if (++at_ == columns_.size()) {
        at_ = 0;
        ++rows_;
    }
    return cells_[col];
}

void RowSet::placeHolder(Cells& c, Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::DateTime:
            // A text placeholder repeats the previous end, so its text is empty and the next row's
            // text still starts in the right place: ends {3} become {3,3}.
            c.ends.push_back(c.ends.empty() ? 0 : c.ends.back());
            break;
        case Kind::Number:
            c.scales.push_back(0);
            [[fallthrough]];
        case Kind::Integer:
            c.units.push_back(0);
            break;
    }
}

RowSet& RowSet::text(std::string_view v) {
    if (columns_.empty()) return *this;
    const Kind kind = columns_[at_].kind;
    // Asking for DateTime in a DateTime column keeps next() from refusing the text.
    Cells& c = next(kind == Kind::DateTime ? Kind::DateTime : Kind::Text);
    c.nulls.push_back(0);
    // The ends are 32 bits: a column of more than 4 GiB of text is refused.
    if (c.texts.size() + v.size() > UINT32_MAX) {
        refuse("一次写入的文字超过4GB");
        // The placeholder keeps ends at one entry per row, even though the text is not stored.
        placeHolder(c, kind);
        return *this;
    }
    c.texts.append(v);
    c.ends.push_back(static_cast<uint32_t>(c.texts.size()));
    return *this;
}

RowSet& RowSet::number(const Decimal& v) {
    if (columns_.empty()) return *this;
    // Units that fit 64 bits take the inline path. In an Integer column, a larger decimal that
    // normalises to a whole number that fits is stored as an integer.
    if (v.units() >= INT64_MIN && v.units() <= INT64_MAX)
        return number(static_cast<int64_t>(v.units()), v.scale());
    if (columns_[at_].kind == Kind::Integer) {
        const Decimal whole = v.normalized();
        if (whole.scale() == 0 && whole.units() >= INT64_MIN && whole.units() <= INT64_MAX)
            return integer(static_cast<int64_t>(whole.units()));
    }
    Cells& c = next(Kind::Number);
    c.nulls.push_back(0);
    // Otherwise the units field holds the decimal's index in decimals: the third such decimal
    // stored gets 2.
    c.units.push_back(static_cast<int64_t>(c.decimals.size()));
    c.scales.push_back(kOnHeap);
    c.decimals.push_back(v);
    return *this;
}

RowSet& RowSet::anyNumber(int64_t units, int scale) {
    if (columns_.empty()) return *this;
    if (columns_[at_].kind == Kind::Integer) {
        // A whole number at any scale is the integer.
        while (scale > 0 && units % 10 == 0) units /= 10, --scale;
        if (scale == 0) return integer(units);
    }
    // A scale a decimal does not have: the decimal it makes.
    if (scale < 0 || scale > Decimal::kMaxScale) return number(Decimal::fromUnits(units, scale));
    Cells& c = next(Kind::Number);
    c.nulls.push_back(0);
    c.units.push_back(units);
    c.scales.push_back(static_cast<uint8_t>(scale));
    return *this;
}

RowSet& RowSet::integer(int64_t v) {
    if (columns_.empty()) return *this;
    // An integer in a Number column is stored as that number at scale 0.
    if (columns_[at_].kind == Kind::Number) return number(v, 0);
    Cells& c = next(Kind::Integer);
    c.nulls.push_back(0);
    c.units.push_back(v);
    return *this;
}

RowSet& RowSet::null() {
    if (columns_.empty()) return *this;
    const Kind kind = columns_[at_].kind;
    // A null is recorded under the column's own kind, so next() never refuses it.
    Cells& c = next(kind);
    c.nulls.push_back(1);
    placeHolder(c, kind);
    return *this;
}

RowSet& RowSet::value(const Value& v) {
    if (columns_.empty()) return *this;
    if (v.isNull()) return null();
    switch (columns_[at_].kind) {
        case Kind::Text:
            if (v.type() == ValueType::String) return text(v.str());
            return text(v.toString());
        case Kind::DateTime:
            if (v.type() == ValueType::String) return text(v.str());
            if (v.type() == ValueType::Date || v.type() == ValueType::DateTime)
                return text(v.toString());
            break;
        case Kind::Number:
        case Kind::Integer:
            if (v.type() == ValueType::Integer) return integer(v.integer());
            if (const std::optional<Decimal> d = v.toDecimal()) return number(*d);
            break;
    }
    // A value that cannot be read as the column's kind is refused, and a null is stored in its
    // place so the row still moves on.
    refuse("第" + std::to_string(rows_ + 1) + "行“" + columns_[at_].name + "”列的值“" +
           v.toString() + "”不是" + kindName(columns_[at_].kind));
    return null();
}

Decimal RowSet::numberAt(size_t row, size_t col) const {
    const Cells& c = cells_[col];
    // For a number on the heap, units holds its index among decimals.
    if (c.scales[row] == kOnHeap) return c.decimals[static_cast<size_t>(c.units[row])];
    return Decimal::fromUnits(c.units[row], c.scales[row]);
}

// The slow path of sameValue(), for texts and for numbers of which at least one is stored among
// decimals.
bool RowSet::sameOtherValue(size_t row, size_t other, size_t col) const {
    const Cells& c = cells_[col];
    if (c.nulls[row] != c.nulls[other]) return false;
    if (c.nulls[row]) return true;
    switch (columns_[col].kind) {
        case Kind::Text:
        case Kind::DateTime:
            return textAt(row, col) == textAt(other, col);
        case Kind::Number:
            // If either number is on the heap, both are compared as Decimals. Inline numbers are
            // equal only with the same units at the same scale.
            if (c.scales[row] == kOnHeap || c.scales[other] == kOnHeap)
                return numberAt(row, col) == numberAt(other, col);
            return c.units[row] == c.units[other] && c.scales[row] == c.scales[other];
        case Kind::Integer:
            return c.units[row] == c.units[other];
    }
    return false;
}

}  // namespace host::db
