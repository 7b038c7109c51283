#pragma once
// Deterministic random numbers for the demo data: the same seed gives the
// same database on every platform (no standard-library distributions, whose
// results differ between implementations).

#include <cstddef>
#include <cstdint>

namespace schema::demo {

class Random {
  public:
    // The seed is scrambled first, so that neighbouring seeds give unrelated
    // sequences rather than the same sequence shifted.
    explicit Random(uint64_t seed) : state_(scramble(seed ^ 0x632BE59BD9B4E019ull)) {}

    // splitmix64
    uint64_t next() { return scramble(state_ += 0x9E3779B97F4A7C15ull); }
    // Uniform in [lo, hi]; lo when hi < lo.
    int64_t between(int64_t lo, int64_t hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    size_t index(size_t size) { return size == 0 ? 0 : static_cast<size_t>(next() % size); }
    bool percent(int p) { return static_cast<int>(next() % 100) < p; }

  private:
    static uint64_t scramble(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

}  // namespace schema::demo
