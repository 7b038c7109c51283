#pragma once
// Powers of ten that fit in 64 bits (10^0 .. 10^18): the factor between a
// decimal's units and its value at a scale, for the places that work on the
// units themselves (the grid's cells, the values bound to SQLite).

#include <cstdint>

namespace host {

struct PowersOfTen {
    int64_t v[19];
    constexpr PowersOfTen() : v() {
        v[0] = 1;
        for (int i = 1; i < 19; ++i) v[i] = v[i - 1] * 10;
    }
    template <class Index>
    constexpr int64_t operator[](Index n) const {
        return v[n];
    }
};

inline constexpr PowersOfTen kPow10;

}  // namespace host
