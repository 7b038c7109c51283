#pragma once
// Compact storage of one grid value: 12 bytes. Numbers are kept as integers
// (decimals as units at their scale), dates as day numbers, date-times and
// times as microseconds, strings of up to 11 bytes inline and longer ones in
// the grid's string arena (arena.h).

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/dataview/arena.h"
#include "host/dataview/definition.h"
#include "host/value/powers_of_ten.h"
#include "host/value/value.h"

namespace host::dataview {

using host::kPow10;

// The text of a cell: a view of the cell or the arena, or the characters of a
// packed text unpacked here. Read it while the cell and the arena stay as they
// are.
class CellText {
  public:
    static constexpr size_t kMaxPacked = 22;
    [[nodiscard]] std::string_view view() const {
        return packed_ ? std::string_view(buf_, size_) : std::string_view(data_, size_);
    }
    operator std::string_view() const { return view(); }

  private:
    friend class Cell;
    const char* data_ = nullptr;
    uint32_t size_ = 0;
    bool packed_ = false;
    char buf_[kMaxPacked];
};

// Layout of the 12 bytes (tag in the last byte):
//   Int, Day, Micros, TimeOfDay, Bool: 8-byte integer in bytes 0..7
//   Dec: 8-byte units in bytes 0..7, scale in byte 8
//   BigDec: arena offset of 16 bytes of units and a scale byte, in bytes 0..7
//   LongText: 48-bit arena offset in bytes 0..5, 32-bit length in bytes 6..9
//   ShortText, as it is: up to 11 bytes, length in the tag (16 + length)
//   ShortText, packed: 12 to 22 characters of digits and - . : / + and blank
//     (barcodes, codes, numbers and dates kept as text), four bits each, the
//     length in the tag (32 + length)
// The cells of a row lie back to back at 4-byte alignment, so every read of
// the 8-byte payload goes through memcpy.
class Cell {
  public:
    enum Tag : uint8_t {
        Null = 0,
        Int = 1,
        Dec = 2,
        BigDec = 3,
        Day = 4,
        Micros = 5,
        TimeOfDay = 6,
        Bool = 7,
        LongText = 8,
        ShortText = 16  // a text in the cell: 16 + length, or packed 32 + length
    };
    static constexpr size_t kSize = 12;
    static constexpr size_t kTagByte = kSize - 1;
    static constexpr size_t kInline = kSize - 1;
    static constexpr size_t kMaxPacked = CellText::kMaxPacked;
    static constexpr uint8_t kPacked = 32;
    static constexpr uint64_t kMaxOffset = (uint64_t(1) << 48) - 1;

    Cell() { std::memset(raw_, 0, sizeof raw_); }

    [[nodiscard]] Tag tag() const {
        return raw_[kTagByte] >= ShortText ? ShortText : static_cast<Tag>(raw_[kTagByte]);
    }
    [[nodiscard]] bool isNull() const { return raw_[kTagByte] == Null; }

    static Cell makeInt(Tag tag, int64_t v) {
        Cell c;
        std::memcpy(c.raw_, &v, 8);
        c.raw_[kTagByte] = tag;
        return c;
    }
    static Cell makeDecimal(int64_t units, int scale) {
        Cell c = makeInt(Dec, units);
        c.raw_[8] = static_cast<unsigned char>(scale);
        return c;
    }
    static Cell makeText(std::string_view text, Arena& arena) {
        Cell c;
        if (text.size() <= kInline) {
            if (!text.empty()) std::memcpy(c.raw_, text.data(), text.size());
            c.raw_[kTagByte] = static_cast<unsigned char>(ShortText + text.size());
        } else if (text.size() <= kMaxPacked && pack(text, c.raw_)) {
            c.raw_[kTagByte] = static_cast<unsigned char>(kPacked + text.size());
        } else {
            if (text.size() > UINT32_MAX) throw std::length_error("text too long for a cell");
            uint64_t off = arena.add(text);
            if (off + text.size() > kMaxOffset) throw std::length_error("string arena full");
            uint32_t len = static_cast<uint32_t>(text.size());
            std::memcpy(c.raw_, &off, 6);  // little-endian: the low 48 bits
            std::memcpy(c.raw_ + 6, &len, 4);
            c.raw_[kTagByte] = LongText;
        }
        return c;
    }
    // A decimal too wide for 64 bits: 16 bytes of units and the scale in the arena.
    static Cell makeBigDecimal(int128 units, int scale, Arena& arena) {
        char buf[17];
        std::memcpy(buf, &units, 16);
        buf[16] = static_cast<char>(scale);
        uint64_t off = arena.add(std::string_view(buf, 17));
        Cell c = makeInt(BigDec, static_cast<int64_t>(off));
        return c;
    }

    [[nodiscard]] int64_t integer() const {
        int64_t v;
        std::memcpy(&v, raw_, 8);
        return v;
    }
    [[nodiscard]] int scale() const { return raw_[8]; }
    [[nodiscard]] CellText text(const Arena& arena) const {
        CellText t;
        const unsigned char tag = raw_[kTagByte];
        if (tag >= kPacked) {
            t.size_ = tag - kPacked;
            t.packed_ = true;
            unpack(raw_, t.buf_, t.size_);
        } else if (tag >= ShortText) {
            t.data_ = reinterpret_cast<const char*>(raw_);
            t.size_ = tag - ShortText;
        } else {
            uint64_t off = 0;
            std::memcpy(&off, raw_, 6);
            std::memcpy(&t.size_, raw_ + 6, 4);
            t.data_ = arena.at(off, t.size_).data();
        }
        return t;
    }
    // Whether the cell holds a text equal to `text`, compared where the cell
    // keeps it (a packed text is not unpacked first). False for a cell that
    // holds no text.
    [[nodiscard]] bool textEquals(std::string_view text, const Arena& arena) const;
    [[nodiscard]] Decimal decimal(const Arena& arena) const {
        if (raw_[kTagByte] == BigDec) {
            std::string_view b = arena.at(static_cast<uint64_t>(integer()), 17);
            int128 units;
            std::memcpy(&units, b.data(), 16);
            return Decimal::fromUnits(units, static_cast<unsigned char>(b[16]));
        }
        if (raw_[kTagByte] == Int || raw_[kTagByte] == Bool) return Decimal(integer());
        return Decimal::fromUnits(integer(), scale());
    }

  private:
    // Four bits a character; false when a character is not one of the sixteen.
    static bool pack(std::string_view text, unsigned char* out);
    static void unpack(const unsigned char* in, char* out, size_t n);

    alignas(4) unsigned char raw_[kSize];
};
static_assert(sizeof(Cell) == Cell::kSize && alignof(Cell) == 4);
static_assert(std::endian::native == std::endian::little, "cells keep offsets in little-endian");
// Row chunks are zero-filled memory used as cells without construction.
static_assert(std::is_trivially_copyable_v<Cell> && std::is_trivially_destructible_v<Cell>);

// Conversion between values and the cells of a column of a given type.
// nullopt when the value does not convert (text "abc" into a decimal column).
std::optional<Cell> toCell(const Value& value, const ColumnType& type, Arena& arena);
Value toValue(const Cell& cell, const Arena& arena);
// Text of a cell as Value::toString() would give it.
std::string cellText(const Cell& cell, const Arena& arena);
// Orders two cells of one grid as Value::compare orders their values (null
// first, texts bytewise, numbers, dates and times by value), reading texts,
// numbers of one scale and dates where the cells keep them.
int compareCells(const Cell& a, const Cell& b, const Arena& arena);
// True when two cells hold the same value (strings bytewise, numbers by value).
bool sameValue(const Cell& a, const Arena& arenaA, const Cell& b, const Arena& arenaB);
// Appends a form of the cell that is equal for equal values, for hash keys.
void appendKey(std::string& key, const Cell& cell, const Arena& arena);
// The same for a text value.
inline void appendTextKey(std::string& key, std::string_view text) {
    uint32_t len = static_cast<uint32_t>(text.size());
    key.push_back('s');
    key.append(reinterpret_cast<const char*>(&len), 4);
    key.append(text);
}
// Whether `key` holds the cell's key (as appendKey() writes it) at `at`: the
// position after it, or std::string_view::npos. A text is compared where it
// lies, without writing its key; `scratch` holds the key of another value.
size_t matchKey(std::string_view key, size_t at, const Cell& cell, const Arena& arena,
                std::string& scratch);

// Fast helpers for retrieve and update.
int64_t microsOf(const DateTime& dt);
DateTime dateTimeOfMicros(int64_t micros);
int64_t microsOfTime(const Time& t);
// Parses "yyyy-mm-dd[ hh:mm:ss[.ffffff]]" quickly; nullopt for any other form.
std::optional<int64_t> parseDateTimeMicros(std::string_view text);
// Writes "yyyy-mm-dd hh:mm:ss" (the form the database stores); returns length.
int formatDateTimeMicros(int64_t micros, char* out);
int formatDay(int64_t days, char* out);  // "yyyy-mm-dd"

}  // namespace host::dataview
