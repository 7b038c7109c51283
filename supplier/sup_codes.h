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

// A hash for integer keys that spreads neighbouring codes (for the
// standard library's hash maps).
struct KeyHash {
    size_t operator()(Key k) const noexcept { return static_cast<size_t>(host::mixKey(k)); }
};

// Keys to 32-bit values in host's flat map: a lookup is a hash and a probe
// or two in one array, no node to follow.
class KeyIndex {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The value of `key`, kNone when it has none.
    [[nodiscard]] uint32_t find(Key key) const {
        const uint32_t* value = values_.find(key);
        return value ? *value : kNone;
    }
    // The value of `key`, or `value` set for it when it has none (`inserted`
    // tells which).
    uint32_t findOrInsert(Key key, uint32_t value, bool* inserted = nullptr) {
        const auto [at, added] = values_.tryEmplace(key, value);
        if (inserted) *inserted = added;
        return *at;
    }
    [[nodiscard]] size_t size() const { return values_.size(); }
    void clear() { values_.clear(); }

  private:
    host::FlatMap<uint32_t> values_;
};

// The codes of one run.
struct Codes {
    Interner branches;
    Interner items;
    Interner suppliers;
};

}  // namespace supplier
