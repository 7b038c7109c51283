#pragma once
// A flat hash index over rows kept elsewhere (a vector, chunked rows): an
// open-addressing table of (hash, row) slots, a power of two in size and at
// most half full, probed linearly. The index holds no keys: a slot whose hash
// matches is confirmed by the caller's test against the row's own codes, so
// one index serves any key (warehouse and item codes, joined key texts) and
// the rows keep their order of insertion. Slots are 16 bytes; a probe
// touches the slot array and, on a hash match, one row.
//
// Integer keys (codes turned into numbers, row numbers) need no row to
// confirm them: their hash (mixKey) is a bijection, so a slot's hash is the
// key. IntIndex numbers such keys in their order of insertion, and FlatMap
// keeps a value beside each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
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
    // Empties the index and keeps its slots: as many keys again go in
    // without growing it or taking fresh memory.
    void recycle() { std::fill(slots_.begin(), slots_.end(), Slot{}); }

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
        // Small first: an index may serve a handful of keys (one row's
        // suppliers), and reserve() sizes a large one at once.
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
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

// A mix of a 64-bit key that spreads neighbouring integers over the slots.
// Each step (xor with a shift, product with an odd number) can be undone, so
// two keys with the same mix are the same key.
[[nodiscard]] constexpr uint64_t mixKey(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return key;
}

// Integer keys numbered 0, 1, 2, ... in the order they are first added (the
// rows of a table kept beside it). A lookup touches the slot array only.
class IntIndex {
  public:
    // The number of the key, or -1.
    [[nodiscard]] long find(uint64_t key) const { return index_.find(mixKey(key), same); }
    // The number of the key; a new key gets the next number (`*added` set).
    size_t findOrAdd(uint64_t key, bool* added) {
        const size_t at = index_.findOrAdd(mixKey(key), size_, same, added);
        if (*added) ++size_;
        return at;
    }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    void reserve(size_t keys) { index_.reserve(keys); }
    void clear() {
        index_.clear();
        size_ = 0;
    }

  private:
    // A matching hash is the key itself (mixKey is a bijection).
    static bool same(size_t /*row*/) { return true; }
    FlatIndex index_;
    size_t size_ = 0;
};

// Integer keys to values, kept and iterated in the order the keys were first
// added. A pointer or reference to a value holds until the next key is added.
template <class V>
class FlatMap {
  public:
    using Entry = std::pair<uint64_t, V>;

    [[nodiscard]] V* find(uint64_t key) {
        const long at = index_.find(key);
        return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
    }
    [[nodiscard]] const V* find(uint64_t key) const {
        const long at = index_.find(key);
        return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
    }
    [[nodiscard]] bool contains(uint64_t key) const { return index_.find(key) >= 0; }
    // The value of the key; a new key gets V(args...) (`second` set).
    template <class... Args>
    std::pair<V*, bool> tryEmplace(uint64_t key, Args&&... args) {
        bool added;
        const size_t at = index_.findOrAdd(key, &added);
        if (added) entries_.emplace_back(key, V(std::forward<Args>(args)...));
        return {&entries_[at].second, added};
    }
    // The value of the key, value-initialised when new.
    V& operator[](uint64_t key) { return *tryEmplace(key).first; }

    [[nodiscard]] size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    void reserve(size_t keys) {
        index_.reserve(keys);
        entries_.reserve(keys);
    }
    void clear() {
        index_.clear();
        entries_.clear();
    }
    // The entries (key, value) in the order of insertion.
    [[nodiscard]] auto begin() { return entries_.begin(); }
    [[nodiscard]] auto end() { return entries_.end(); }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

  private:
    IntIndex index_;
    std::vector<Entry> entries_;
};

// The hash of codes fed one after another, eight bytes at a time (a code of
// 13 characters takes two steps, not 13), each code closed by its length, so
// that "ab" + "c" and "a" + "bc" differ; finished with a mix that spreads
// the low bits a slot is chosen by.
class CodeHash {
  public:
    CodeHash& feed(std::string_view code) {
        feedText(code);
        step(0x1f00 | code.size());
        return *this;
    }
    // A joined key text, fed whole with no separator.
    CodeHash& feedText(std::string_view text) {
        const char* p = text.data();
        size_t n = text.size();
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            step(word);
        }
        if (n > 0) {
            uint64_t word = uint64_t{n} << 60;  // "a" and "a\0" differ
            for (size_t i = 0; i < n; ++i)
                word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
            step(word);
        }
        return *this;
    }
    [[nodiscard]] uint64_t value() const { return mixKey(h_); }

  private:
    void step(uint64_t word) {
        h_ = (h_ ^ word) * 0x9e3779b97f4a7c15ull;
        h_ ^= h_ >> 29;
    }
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace host
