/*
 * U256 keeps a 256-bit number as two 128-bit halves. mul builds the full product from four
 * 64×64-bit partial products. divmod divides by binary long division, with a shortcut when both
 * operands fit in 128 bits. plus and minus wrap modulo 2^256, carrying or borrowing between the
 * halves. fitsBelow and low128 let a caller check that a result narrows back to 128 bits and then
 * take it.
 */
#pragma once
// Unsigned 256-bit integers: the intermediate for Decimal products and
// quotients that do not fit 128 bits. Internal to host/value.

#include "host/value/decimal.h"

namespace host::detail {

__extension__ typedef unsigned __int128 uint128;

class U256 {
  public:
    constexpr U256() = default;
    constexpr explicit U256(uint128 low) : lo_(low) {}

    static U256 mul(uint128 a, uint128 b) {
        const uint128 mask = ~static_cast<uint64_t>(0);
        const uint128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
        const uint128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // middle = high half of p00 + low halves of the cross products
        const uint128 middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);
        U256 r;
        r.lo_ = (middle << 64) | (p00 & mask);
        // The high half gets p11, the high halves of both cross products, and whatever middle
        // carried past bit 64.
        r.hi_ = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
        return r;
    }

    // Quotient of n / d (d != 0); `rem` receives the remainder.
    static U256 divmod(const U256& n, const U256& d, U256& rem) {
        if (n.hi_ == 0 && d.hi_ == 0) {
            rem = U256(n.lo_ % d.lo_);
            return U256(n.lo_ / d.lo_);
        }
        U256 q, r;
        // Each step brings down the next bit of n. When r reaches d, d is subtracted and that
        // quotient bit is set. For 13/5 (bits 1101), r runs 1, 3, 6→1, 3, giving q=2 and rem=3.
        for (int bit = n.highestBit(); bit >= 0; --bit) {
            r = r.shiftedLeft1();
            if (n.testBit(bit)) r.lo_ |= 1;
            if (!(r < d)) {
                r = r.minus(d);
                q.setBit(bit);
            }
        }
        rem = r;
        return q;
    }

    [[nodiscard]] U256 plus(const U256& b) const {
        U256 r;
        r.lo_ = lo_ + b.lo_;
        // The low sum wrapped exactly when the result is smaller than an operand; that carry goes
        // to the high half.
        r.hi_ = hi_ + b.hi_ + (r.lo_ < lo_ ? 1 : 0);
        return r;
    }
    [[nodiscard]] U256 minus(const U256& b) const {
        U256 r;
        r.lo_ = lo_ - b.lo_;
        // A borrow is needed exactly when the low half being subtracted is larger.
        r.hi_ = hi_ - b.hi_ - (lo_ < b.lo_ ? 1 : 0);
        return r;
    }
    friend bool operator<(const U256& a, const U256& b) {
        return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
    }
    [[nodiscard]] bool fitsBelow(uint128 limit) const { return hi_ == 0 && lo_ < limit; }
    [[nodiscard]] uint128 low128() const { return lo_; }

  private:
    [[nodiscard]] int highestBit() const {
        if (hi_ != 0) return 128 + highestBit128(hi_);
        if (lo_ != 0) return highestBit128(lo_);
        // -1 for zero means divmod's loop never runs, so 0/d gives quotient 0 and remainder 0.
        return -1;
    }
    static int highestBit128(uint128 v) {
        const uint64_t high = static_cast<uint64_t>(v >> 64);
        // Called only with a nonzero v, so whichever 64-bit half is passed to __builtin_clzll is
        // nonzero.
        if (high != 0) return 64 + 63 - __builtin_clzll(high);
        return 63 - __builtin_clzll(static_cast<uint64_t>(v));
    }
    [[nodiscard]] bool testBit(int bit) const {
        return bit >= 128 ? ((hi_ >> (bit - 128)) & 1) != 0 : ((lo_ >> bit) & 1) != 0;
    }
    void setBit(int bit) {
        if (bit >= 128)
            hi_ |= static_cast<uint128>(1) << (bit - 128);
        else
            lo_ |= static_cast<uint128>(1) << bit;
    }
    [[nodiscard]] U256 shiftedLeft1() const {
        U256 r;
        r.hi_ = (hi_ << 1) | (lo_ >> 127);
        r.lo_ = lo_ << 1;
        return r;
    }

    uint128 hi_ = 0;
    uint128 lo_ = 0;
};

}  // namespace host::detail
