#pragma once
// A flat hash index over rows kept elsewhere (a vector, chunked rows): an
// open-addressing table of (hash, row) slots, a power of two in size and at
// most half full, probed linearly. The index holds no keys: a slot whose hash
// matches is confirmed by the caller's test against the row's own codes, so
// one index serves any key (warehouse and item codes, joined key texts) and
// the rows keep their order of insertion. Slots are 16 bytes; a probe
// touches the slot array and, on a hash match, one row.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

class FlatIndex {
  public:
    struct Slot {
        uint64_t hash = 0;
        uint32_t row = 0;  // row index + 1; 0 = empty
    };

    [[nodiscard]] bool empty() const { return slots_.empty(); }
    void clear() { slots_.clear(); }

    // The slot holding the key of `hash` that `same(row)` confirms, or the
    // empty slot where it would go. The index must not be empty.
    template <class Same>
    size_t probe(uint64_t hash, Same&& same) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.row == 0 || (s.hash == hash && same(s.row - 1))) return i;
        }
    }
    // The row of the key, or -1.
    template <class Same>
    long find(uint64_t hash, Same&& same) const {
        if (slots_.empty()) return -1;
        const Slot& s = slots_[probe(hash, same)];
        return s.row == 0 ? -1 : static_cast<long>(s.row) - 1;
    }
    // The row of the key; else `row` is entered under the key and returned
    // with `*added` set. `row` is the number of rows before the new one.
    template <class Same>
    size_t findOrAdd(uint64_t hash, size_t row, Same&& same, bool* added) {
        reserve(row + 1);
        Slot& s = slots_[probe(hash, same)];
        *added = s.row == 0;
        if (*added) s = Slot{hash, static_cast<uint32_t>(row + 1)};
        return s.row - 1;
    }
    // Room for `rows` rows without growing.
    void reserve(size_t rows) {
        while (rows * 2 > slots_.size()) grow();
    }
    // The slot a key of `hash` most likely stands in, to fetch it ahead.
    [[nodiscard]] const Slot& likely(uint64_t hash) const {
        return slots_[hash & (slots_.size() - 1)];
    }

  private:
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.row == 0) continue;
            size_t i = static_cast<size_t>(s.hash) & mask;
            while (slots_[i].row != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
};

// The hash of codes fed one after another (FNV-1a, each code closed by a
// separator), finished with a mix that spreads the low bits a slot is
// chosen by.
class CodeHash {
  public:
    CodeHash& feed(std::string_view code) {
        for (unsigned char c : code) h_ = (h_ ^ c) * 1099511628211ull;
        h_ = (h_ ^ 0x1f) * 1099511628211ull;
        return *this;
    }
    // A joined key text, fed whole with no separator.
    CodeHash& feedText(std::string_view text) {
        for (unsigned char c : text) h_ = (h_ ^ c) * 1099511628211ull;
        return *this;
    }
    [[nodiscard]] uint64_t value() const {
        uint64_t h = h_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace host
