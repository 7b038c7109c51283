#pragma once
// One number of a result row: an exact decimal or null in 16 bytes.
//
// A settlement holds a row per warehouse, item and day, two million rows for
// a month of days, each with two dozen numbers; as optional decimals (48
// bytes each) a month's daily run needed 3 GB. A cell keeps the decimal's
// units in 64 bits at the decimal's own scale, which holds every movement sum
// (four places up to 900 billion) and nearly every valued figure; a value
// whose units do not fit (a long quotient times a large quantity) is kept as
// a whole decimal on the heap. Nothing is rounded: a cell gives back exactly
// the decimal it was given, scale included.
//
// It reads like the optional decimal it replaces: `if (cell)`, `*cell` and
// `cell->` give the decimal (by value), and it converts to `Num`.

#include <cstdint>
#include <optional>

#include "host/value/decimal.h"
#include "settle_core/num.h"

namespace settlement {

using settle::Num;

class Cell {
  public:
    Cell() : units_(0) {}
    // 0 (the initial value of a result row's numbers), made without a decimal.
    static Cell zero() {
        Cell c;
        c.kind_ = kSmall;
        return c;
    }
    Cell(const host::Decimal& d) { set(d); }  // NOLINT: reads as the decimal it holds
    Cell(const Num& v) {                      // NOLINT
        if (v) set(*v);
    }
    Cell(std::nullopt_t) : units_(0) {}  // NOLINT
    Cell(const Cell& o) { copyFrom(o); }
    Cell(Cell&& o) noexcept : units_(o.units_), scale_(o.scale_), kind_(o.kind_) {
        o.kind_ = kNull;
    }
    Cell& operator=(const Cell& o) {
        if (this != &o) {
            release();
            copyFrom(o);
        }
        return *this;
    }
    Cell& operator=(Cell&& o) noexcept {
        if (this != &o) {
            release();
            units_ = o.units_, scale_ = o.scale_, kind_ = o.kind_;
            o.kind_ = kNull;
        }
        return *this;
    }
    Cell& operator=(const host::Decimal& d) {
        release();
        set(d);
        return *this;
    }
    Cell& operator=(const Num& v) {
        release();
        if (v) set(*v);
        return *this;
    }
    Cell& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    ~Cell() { release(); }

    [[nodiscard]] bool has_value() const { return kind_ != kNull; }
    explicit operator bool() const { return kind_ != kNull; }
    void reset() { release(); }

    // The decimal held (0 for a null cell: test first).
    [[nodiscard]] host::Decimal value() const {
        if (kind_ == kSmall) return host::Decimal::fromUnits(units_, scale_);
        if (kind_ == kBig) return *big_;
        return host::Decimal(0);
    }
    host::Decimal operator*() const { return value(); }
    struct Arrow {
        host::Decimal d;
        const host::Decimal* operator->() const { return &d; }
    };
    Arrow operator->() const { return {value()}; }
    operator Num() const {  // NOLINT: passes where an optional decimal is taken
        return kind_ == kNull ? Num() : Num(value());
    }

    // Adds / subtracts `v` exactly; a null cell stays null. Same scale and no
    // overflow: in place; otherwise through the decimal.
    void add(const host::Decimal& v) {
        int64_t r;  // the builtin writes the wrapped result on overflow: not into units_
        if (kind_ == kSmall && v.scale() == scale_ && fits(v.units()) &&
            !__builtin_add_overflow(units_, static_cast<int64_t>(v.units()), &r)) {
            units_ = r;
            return;
        }
        if (kind_ != kNull) *this = value() + v;
    }
    void subtract(const host::Decimal& v) {
        int64_t r;  // the builtin writes the wrapped result on overflow: not into units_
        if (kind_ == kSmall && v.scale() == scale_ && fits(v.units()) &&
            !__builtin_sub_overflow(units_, static_cast<int64_t>(v.units()), &r)) {
            units_ = r;
            return;
        }
        if (kind_ != kNull) *this = value() - v;
    }

    friend bool operator==(const Cell& a, const Cell& b) { return Num(a) == Num(b); }
    friend bool operator==(const Cell& a, const Num& b) { return Num(a) == b; }
    friend bool operator==(const Cell& a, const host::Decimal& b) { return a && a.value() == b; }

    // The units and scale of a value held in 64 bits; false for a null cell
    // or a value on the heap.
    bool small(int64_t& units, int& scale) const {
        if (kind_ != kSmall) return false;
        units = units_;
        scale = scale_;
        return true;
    }
    // Whether the value is held on the heap (for the tests of the fallback).
    [[nodiscard]] bool onHeap() const { return kind_ == kBig; }

  private:
    static constexpr uint8_t kNull = 0, kSmall = 1, kBig = 2;
    static bool fits(host::int128 u) { return u >= INT64_MIN && u <= INT64_MAX; }
    void set(const host::Decimal& d) {
        scale_ = static_cast<uint8_t>(d.scale());
        if (fits(d.units())) {
            units_ = static_cast<int64_t>(d.units());
            kind_ = kSmall;
        } else {
            big_ = new host::Decimal(d);
            kind_ = kBig;
        }
    }
    void copyFrom(const Cell& o) {
        scale_ = o.scale_;
        kind_ = o.kind_;
        if (o.kind_ == kBig)
            big_ = new host::Decimal(*o.big_);
        else
            units_ = o.units_;
    }
    void release() {
        if (kind_ == kBig) delete big_;
        kind_ = kNull;
        units_ = 0;
    }

    union {
        int64_t units_;
        host::Decimal* big_;
    };
    uint8_t scale_ = 0;
    uint8_t kind_ = kNull;
};

static_assert(sizeof(Cell) == 16);

}  // namespace settlement
