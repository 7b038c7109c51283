#pragma once
// Codes of a run turned into small integers once: warehouses, items and
// suppliers are interned as they are first read, and rows, layers and sales
// are then found by integer keys (a warehouse and an item make one 64-bit
// key), never by strings built afresh for each lookup.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/flat_index.h"

namespace supplier {

using Code = uint32_t;
inline constexpr Code kNoCode = 0xFFFFFFFFu;

// Texts and their codes, in the order first met, found through the flat
// index of host/value.
class Interner {
    // The test that confirms a slot's code stands for `text`.
    [[nodiscard]] auto same(std::string_view text) const {
        return [this, text](size_t id) { return texts_[id] == text; };
    }

  public:
    // The text's code, added when new.
    Code intern(std::string_view text) {
        bool added;
        const size_t id = index_.findOrAdd(host::CodeHash().feedText(text).value(), texts_.size(),
                                           same(text), &added);
        if (added) texts_.emplace_back(text);
        return static_cast<Code>(id);
    }
    // The text's code, kNoCode when it was never interned.
    [[nodiscard]] Code find(std::string_view text) const {
        const long id = index_.find(host::CodeHash().feedText(text).value(), same(text));
        return id < 0 ? kNoCode : static_cast<Code>(id);
    }
    [[nodiscard]] const std::string& text(Code id) const { return texts_[id]; }
    [[nodiscard]] size_t size() const { return texts_.size(); }

  private:
    host::FlatIndex index_;
    std::deque<std::string> texts_;  // by code; a text never moves
};

// A warehouse and an item.
using Key = uint64_t;
inline Key makeKey(Code branch, Code item) {
    return (static_cast<Key>(branch) << 32) | item;
}
inline Code keyBranch(Key k) {
    return static_cast<Code>(k >> 32);
}
inline Code keyItem(Key k) {
    return static_cast<Code>(k & 0xFFFFFFFFu);
}

// A hash for integer keys that spreads neighbouring codes.
struct KeyHash {
    size_t operator()(Key k) const noexcept {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
};

// Keys to 32-bit values in one flat table (open addressing, linear probing):
// a lookup is a hash and a probe or two in one array, no node to follow.
class KeyIndex {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The value of `key`, kNone when it has none.
    [[nodiscard]] uint32_t find(Key key) const {
        if (keys_.empty()) return kNone;
        for (size_t at = slot(key);; at = (at + 1) & mask_) {
            if (keys_[at] == key) return values_[at];
            if (keys_[at] == kEmpty) return kNone;
        }
    }
    // The value of `key`, or `value` set for it when it has none (`inserted`
    // tells which).
    uint32_t findOrInsert(Key key, uint32_t value, bool* inserted = nullptr) {
        if ((size_ + 1) * 4 > keys_.size() * 3) grow();
        size_t at = slot(key);
        for (; keys_[at] != kEmpty; at = (at + 1) & mask_)
            if (keys_[at] == key) {
                if (inserted) *inserted = false;
                return values_[at];
            }
        keys_[at] = key;
        values_[at] = value;
        ++size_;
        if (inserted) *inserted = true;
        return value;
    }
    [[nodiscard]] size_t size() const { return size_; }
    void clear() {
        keys_.clear();
        values_.clear();
        size_ = 0;
        mask_ = 0;
    }

  private:
    static constexpr Key kEmpty = ~Key(0);
    [[nodiscard]] size_t slot(Key key) const { return KeyHash{}(key)&mask_; }
    void grow() {
        std::vector<Key> keys = std::move(keys_);
        std::vector<uint32_t> values = std::move(values_);
        const size_t capacity = keys.empty() ? 64 : keys.size() * 2;
        keys_.assign(capacity, kEmpty);
        values_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == kEmpty) continue;
            size_t at = slot(keys[i]);
            while (keys_[at] != kEmpty) at = (at + 1) & mask_;
            keys_[at] = keys[i];
            values_[at] = values[i];
        }
    }
    std::vector<Key> keys_;
    std::vector<uint32_t> values_;
    size_t size_ = 0;
    size_t mask_ = 0;
};

// The codes of one run.
struct Codes {
    Interner branches;
    Interner items;
    Interner suppliers;
};

}  // namespace supplier
