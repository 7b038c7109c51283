#pragma once
// Codes of a run turned into small integers once: warehouses, items and
// suppliers are interned as they are first read, and rows, layers and sales
// are then found by integer keys (a warehouse and an item make one 64-bit
// key), never by strings built afresh for each lookup.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace supplier {

using Code = uint32_t;
inline constexpr Code kNoCode = 0xFFFFFFFFu;

// Texts and their codes, in the order first met.
class Interner {
  public:
    // The text's code, added when new.
    Code intern(std::string_view text) {
        auto it = ids_.find(text);
        if (it != ids_.end()) return it->second;
        const Code id = static_cast<Code>(texts_.size());
        auto added = ids_.emplace(std::string(text), id).first;
        texts_.push_back(&added->first);
        return id;
    }
    // The text's code, kNoCode when it was never interned.
    Code find(std::string_view text) const {
        auto it = ids_.find(text);
        return it == ids_.end() ? kNoCode : it->second;
    }
    const std::string& text(Code id) const { return *texts_[id]; }
    size_t size() const { return texts_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Code, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> texts_;  // the map's keys, which never move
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

// The codes of one run.
struct Codes {
    Interner branches;
    Interner items;
    Interner suppliers;
};

}  // namespace supplier
