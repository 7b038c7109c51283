/*
 * Converts between values and 12-byte cells and gives cells what a grid needs. toCell() picks a
 * tag from the column's kind, keeping short texts and numbers in the cell and long texts and wide
 * decimals in the arena, and toValue() and cellText() read them back. appendKey(), matchKey() and
 * sameValue() share one key form, and compareCells() reads payloads in place when two cells share
 * a tag. The date and time helpers turn days and microseconds to and from text.
 */
#include "host/dataview/cell.h"

#include <array>
#include <cstdio>
#include <limits>

namespace host::dataview {

namespace {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;

// Stores the units at exactly the column's scale, so every Dec cell of a column shares one scale:
// 1.5 for two places may come back from rounded() as 15 at scale 1 and is scaled to 150. Units
// within 64 bits make a Dec cell, wider ones a BigDec in the arena.
std::optional<Cell> decimalCell(const Decimal& d, int scale, Arena& arena) {
    Decimal r = d.rounded(scale);
    int128 units = r.units();
    // rounded() may keep fewer places; bring the units to the scale. A number
    // too large for that is no number of the column.
    for (int s = r.scale(); s < scale; ++s)
        if (__builtin_mul_overflow(units, int128{10}, &units)) return std::nullopt;
    if (units >= std::numeric_limits<int64_t>::min() &&
        units <= std::numeric_limits<int64_t>::max())
        return Cell::makeDecimal(static_cast<int64_t>(units), scale);
    return Cell::makeBigDecimal(units, scale, arena);
}

// A Number column has no fixed places: the cell keeps the scale normalized() gives.
std::optional<Cell> numberCell(const Decimal& d, Arena& arena) {
    Decimal n = d.normalized();
    int128 units = n.units();
    if (units >= std::numeric_limits<int64_t>::min() &&
        units <= std::numeric_limits<int64_t>::max())
        return Cell::makeDecimal(static_cast<int64_t>(units), n.scale());
    return Cell::makeBigDecimal(units, n.scale(), arena);
}

constexpr char kPackedChars[17] = "0123456789-.:/+ ";

// A byte outside the sixteen keeps the 0xFF mark, which makes pack() refuse the text.
constexpr std::array<uint8_t, 256> packCodes() {
    std::array<uint8_t, 256> codes{};
    for (auto& c : codes) c = 0xFF;
    for (uint8_t i = 0; i < 16; ++i) codes[static_cast<unsigned char>(kPackedChars[i])] = i;
    return codes;
}
constexpr std::array<uint8_t, 256> kPackCodes = packCodes();

// The two characters a packed byte holds (low nibble first), as the two bytes
// of a little-endian 16-bit number: a packed text compares two characters at
// a time.
constexpr std::array<uint16_t, 256> packedPairs() {
    std::array<uint16_t, 256> pairs{};
    // Byte 0x21 holds '1' in its low nibble and '2' in its high one, so its entry is '1' | '2' <<
    // 8, the 16 bits a memcpy of "12" gives on a little-endian machine.
    for (int b = 0; b < 256; ++b)
        pairs[static_cast<size_t>(b)] =
            static_cast<uint16_t>(static_cast<unsigned char>(kPackedChars[b & 0xF]) |
                                  static_cast<unsigned char>(kPackedChars[b >> 4]) << 8);
    return pairs;
}
constexpr std::array<uint16_t, 256> kPackedPairs = packedPairs();

}  // namespace

// Character i goes to byte i / 2, even positions in the low nibble, so 22 characters fill the 11
// bytes before the tag. `out` is written only when every character packs, so a refused text leaves
// it as it was.
bool Cell::pack(std::string_view text, unsigned char* out) {
    unsigned char bytes[kInline] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = kPackCodes[static_cast<unsigned char>(text[i])];
        if (code == 0xFF) return false;
        bytes[i / 2] |= static_cast<unsigned char>(i % 2 ? code << 4 : code);
    }
    std::memcpy(out, bytes, kInline);
    return true;
}

void Cell::unpack(const unsigned char* in, char* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = kPackedChars[(in[i / 2] >> (i % 2 ? 4 : 0)) & 0xF];
}

bool Cell::textEquals(std::string_view text, const Arena& arena) const {
    const unsigned char tag = raw_[kTagByte];
    // Two characters are compared per table lookup. For 13 characters the loop covers positions 0
    // to 11, and position 12 is read alone from the low nibble of byte 6.
    if (tag >= kPacked) {
        const size_t n = tag - kPacked;
        if (text.size() != n) return false;
        size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            uint16_t two = 0;
            std::memcpy(&two, text.data() + i, 2);
            if (kPackedPairs[raw_[i / 2]] != two) return false;
        }
        return i == n || kPackedChars[raw_[i / 2] & 0xF] == text[i];
    }
    if (tag >= ShortText)
        return text.size() == static_cast<size_t>(tag - ShortText) &&
               (text.empty() || std::memcmp(raw_, text.data(), text.size()) == 0);
    // Any other tag holds no text, so no text equals it.
    if (tag != LongText) return false;
    uint64_t off = 0;
    uint32_t size = 0;
    std::memcpy(&off, raw_, 6);
    std::memcpy(&size, raw_ + 6, 4);
    return size == text.size() && arena.at(off, size) == text;
}

int64_t microsOf(const DateTime& dt) {
    return dt.date.toDays() * kMicrosPerDay + microsOfTime(dt.time);
}

int64_t microsOfTime(const Time& t) {
    return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000000 + t.microsecond;
}

DateTime dateTimeOfMicros(int64_t micros) {
    // Floor division: -1 gives days -1 and rest 86399999999, which is 23:59:59.999999 of the day
    // before day 0, never a negative time.
    int64_t days = micros / kMicrosPerDay;
    int64_t rest = micros % kMicrosPerDay;
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    DateTime dt;
    dt.date = Date::fromDays(days);
    dt.time.microsecond = static_cast<int>(rest % 1000000);
    int64_t secs = rest / 1000000;
    dt.time.second = static_cast<int>(secs % 60);
    dt.time.minute = static_cast<int>(secs / 60 % 60);
    dt.time.hour = static_cast<int>(secs / 3600);
    return dt;
}

std::optional<int64_t> parseDateTimeMicros(std::string_view s) {
    auto digits = [&](size_t pos, size_t n, int& out) {
        if (pos + n > s.size()) return false;
        int v = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0, us = 0;
    // The date part sits at fixed positions, with dashes at 4 and 7, and must pass Date::valid.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !digits(0, 4, y) || !digits(5, 2, mo) ||
        !digits(8, 2, d))
        return std::nullopt;
    if (!Date::valid(y, mo, d)) return std::nullopt;
    if (s.size() > 10) {
        // A text past the date needs a whole time, a blank or 'T' at 10 and colons at 13 and 16,
        // so lengths 11 to 18 are refused.
        if ((s[10] != ' ' && s[10] != 'T') || s.size() < 19 || s[13] != ':' || s[16] != ':' ||
            !digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, se))
            return std::nullopt;
        if (h > 23 || mi > 59 || se > 59) return std::nullopt;
        if (s.size() > 19) {
            // One to six fraction digits follow a dot at 19; a lone dot or a seventh digit is
            // refused. Short fractions are padded: ".5" reads 5 and becomes 500000.
            if (s[19] != '.' || s.size() == 20 || s.size() > 26) return std::nullopt;
            int frac = 0;
            size_t n = s.size() - 20;
            if (!digits(20, n, frac)) return std::nullopt;
            for (size_t i = n; i < 6; ++i) frac *= 10;
            us = frac;
        }
    }
    Date date{y, mo, d};
    return date.toDays() * kMicrosPerDay + ((h * 60LL + mi) * 60 + se) * 1000000 + us;
}

int formatDay(int64_t days, char* out) {
    Date d = Date::fromDays(days);
    // snprintf is told `out` has 16 bytes, so the caller must provide that many.
    return std::snprintf(out, 16, "%04d-%02d-%02d", d.year, d.month, d.day);
}

int formatDateTimeMicros(int64_t micros, char* out) {
    DateTime dt = dateTimeOfMicros(micros);
    int n = std::snprintf(out, 32, "%04d-%02d-%02d %02d:%02d:%02d", dt.date.year, dt.date.month,
                          dt.date.day, dt.time.hour, dt.time.minute, dt.time.second);
    return n;
}

std::optional<Cell> toCell(const Value& value, const ColumnType& type, Arena& arena) {
    if (value.isNull()) return Cell();
    switch (type.kind) {
        case ColumnType::Char:
            if (value.type() == ValueType::String) return Cell::makeText(value.str(), arena);
            return Cell::makeText(value.toString(), arena);
        case ColumnType::Decimal: {
            // A text of only blanks and tabs is a null number, not a failed conversion.
            if (value.type() == ValueType::String &&
                value.str().find_first_not_of(" \t") == std::string::npos)
                return Cell();  // an empty text is no number
            auto d = value.toDecimal();
            if (!d) return std::nullopt;
            return decimalCell(*d, type.size, arena);
        }
        case ColumnType::Number: {
            if (value.type() == ValueType::String &&
                value.str().find_first_not_of(" \t") == std::string::npos)
                return Cell();
            auto d = value.toDecimal();
            if (!d) return std::nullopt;
            return numberCell(*d, arena);
        }
        case ColumnType::Long: {
            if (value.type() == ValueType::String &&
                value.str().find_first_not_of(" \t") == std::string::npos)
                return Cell();
            // A decimal value is rounded to a whole number rather than going through toInteger().
            if (value.type() == ValueType::Decimal) {
                Decimal r = value.decimal().rounded(0);
                return Cell::makeInt(Cell::Int, r.toInt64());
            }
            auto i = value.toInteger();
            if (!i) return std::nullopt;
            return Cell::makeInt(Cell::Int, *i);
        }
        case ColumnType::Date: {
            if (value.type() == ValueType::String && value.str().empty()) return Cell();
            auto d = value.toDate();
            if (!d) return std::nullopt;
            return Cell::makeInt(Cell::Day, d->toDays());
        }
        case ColumnType::DateTime: {
            // A text in the database's form is parsed directly; one the fast parse refuses falls
            // through to toDateTime().
            if (value.type() == ValueType::String) {
                if (value.str().empty()) return Cell();
                if (auto m = parseDateTimeMicros(value.str()))
                    return Cell::makeInt(Cell::Micros, *m);
            }
            auto dt = value.toDateTime();
            if (!dt) return std::nullopt;
            return Cell::makeInt(Cell::Micros, microsOf(*dt));
        }
        case ColumnType::Time: {
            if (value.type() == ValueType::String && value.str().empty()) return Cell();
            auto t = value.toTime();
            if (!t) return std::nullopt;
            return Cell::makeInt(Cell::TimeOfDay, microsOfTime(*t));
        }
    }
    return std::nullopt;
}

Value toValue(const Cell& cell, const Arena& arena) {
    switch (cell.tag()) {
        case Cell::Null:
            return Value();
        case Cell::Int:
            return Value(cell.integer());
        case Cell::Dec:
        case Cell::BigDec:
            return Value(cell.decimal(arena));
        case Cell::Day:
            return Value(Date::fromDays(cell.integer()));
        case Cell::Micros:
            return Value(dateTimeOfMicros(cell.integer()));
        case Cell::TimeOfDay:
            // A time of day is read as a date-time on day 0, keeping only its time.
            return Value(dateTimeOfMicros(cell.integer()).time);
        case Cell::Bool:
            return Value(cell.integer() != 0);
        case Cell::LongText:
        case Cell::ShortText:
            return Value(cell.text(arena).view());
    }
    return Value();
}

std::string cellText(const Cell& cell, const Arena& arena) {
    switch (cell.tag()) {
        case Cell::LongText:
        case Cell::ShortText:
            return std::string(cell.text(arena).view());
        case Cell::Null:
            return std::string();
        default:
            return toValue(cell, arena).toString();
    }
}

void appendKey(std::string& key, const Cell& cell, const Arena& arena) {
    Cell::Tag tag = cell.tag();
    // Each key starts with a letter for its kind ('s' text, 'n' null, 'd' number), so keys of
    // different kinds differ in their first byte. Int, Dec and BigDec all go through one
    // normalized Decimal, so a number's key does not depend on its tag.
    switch (tag) {
        case Cell::LongText:
        case Cell::ShortText:
            appendTextKey(key, cell.text(arena).view());
            return;
        case Cell::Null:
            key.push_back('n');
            return;
        case Cell::Dec:
        case Cell::BigDec:
        case Cell::Int: {
            Decimal d = cell.decimal(arena).normalized();
            int128 u = d.units();
            char s = static_cast<char>(d.scale());
            key.push_back('d');
            key.append(reinterpret_cast<const char*>(&u), 16);
            key.push_back(s);
            return;
        }
        default: {
            // Other tags keep their 8-byte integer behind 'A' plus the tag, so a Day and a Micros
            // of one integer differ: 'E' against 'F'.
            int64_t v = cell.integer();
            key.push_back(static_cast<char>('A' + tag));
            key.append(reinterpret_cast<const char*>(&v), 8);
            return;
        }
    }
}

size_t matchKey(std::string_view key, size_t at, const Cell& cell, const Arena& arena,
                std::string& scratch) {
    constexpr size_t kNo = std::string_view::npos;
    const Cell::Tag tag = cell.tag();
    // A text is compared where the cell keeps it, so no key is written for it.
    if (tag == Cell::ShortText || tag == Cell::LongText) {
        // 's', the length in 4 bytes, the characters: appendTextKey().
        if (key.size() - at < 5 || key[at] != 's') return kNo;
        uint32_t len = 0;
        std::memcpy(&len, key.data() + at + 1, 4);
        if (key.size() - at - 5 < len || !cell.textEquals(key.substr(at + 5, len), arena))
            return kNo;
        return at + 5 + len;
    }
    // Other kinds write their short key to `scratch`; a key with too few bytes left compares
    // unequal.
    scratch.clear();
    appendKey(scratch, cell, arena);
    if (key.compare(at, scratch.size(), scratch) != 0) return kNo;
    return at + scratch.size();
}

int compareCells(const Cell& a, const Cell& b, const Arena& arena) {
    const Cell::Tag ta = a.tag(), tb = b.tag();
    auto threeWay = [](int64_t x, int64_t y) { return (x > y) - (x < y); };
    const bool aText = ta == Cell::ShortText || ta == Cell::LongText;
    const bool bText = tb == Cell::ShortText || tb == Cell::LongText;
    if (aText && bText) {
        const CellText x = a.text(arena), y = b.text(arena);
        const int c = x.view().compare(y.view());
        return (c > 0) - (c < 0);
    }
    if (ta == tb) {
        switch (ta) {
            case Cell::Null:
                return 0;
            case Cell::Int:
            case Cell::Day:
            case Cell::Micros:
            case Cell::TimeOfDay:
            case Cell::Bool:
                return threeWay(a.integer(), b.integer());
            case Cell::Dec:
                // Units of one scale compare directly; 150 at scale 2 and 15 at scale 1 are both
                // 1.5, so differing scales go to Value::compare.
                if (a.scale() == b.scale()) return threeWay(a.integer(), b.integer());
                break;
            default:
                break;
        }
    }
    return Value::compare(toValue(a, arena), toValue(b, arena));
}

bool sameValue(const Cell& a, const Arena& arenaA, const Cell& b, const Arena& arenaB) {
    // Comparing keys lets cells of two grids, each with its own arena, compare by value.
    std::string ka, kb;
    appendKey(ka, a, arenaA);
    appendKey(kb, b, arenaB);
    return ka == kb;
}

}  // namespace host::dataview
