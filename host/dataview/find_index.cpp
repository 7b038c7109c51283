/*
 * Keeps up to kMaxIndexes hash indexes over a row store's rows, each keyed by the joined cell keys
 * of one list of columns, plus a map from row id to the row's 1-based position in the primary
 * buffer. Each index is a power-of-two table probed linearly and kept at most half full; a slot
 * holds the low 32 bits of its key's hash and the first row with that key, and further rows with
 * the key chain through `next`. ensure builds an index before find can use it, and the store must
 * report changes through rowAdded, rowReleased, the beforeChange/afterChange pair, renumber and
 * leftPrimary, or indexes and positions go stale.
 */
#include "host/dataview/find_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/dataview/row_store.h"

namespace host::dataview {

namespace {
// When ensure needs one more index than this, the oldest is dropped.
constexpr size_t kMaxIndexes = 8;
// Folds `a` by a 64 x 64 -> 128-bit multiply: every bit of `a` reaches both
// halves, and the halves are joined.
inline uint64_t fold(uint64_t a, uint64_t b) {
    const auto p = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

// The key's hash: eight bytes at a time folded in, then mixed so that the low
// bits (the slot) and the low 32 bits (the slot's check) depend on every byte.
// A find hashes its key once; a general-purpose string hash took a tenth of
// a find over a million rows.
uint64_t hashKey(std::string_view key) {
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
    constexpr uint64_t kMix = 0xD6E8FEB86659FD93ULL;
    uint64_t h = fold(key.size() ^ kOdd, kMix);
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        uint64_t v = 0;
        std::memcpy(&v, key.data() + i, 8);
        h = fold(h ^ v, kMix);
    }
    // A tail of 4 to 7 bytes is read as two four-byte words that overlap below 8: with 5 bytes
    // left, bytes 0-3 and 1-4 of the tail.
    if (const size_t rest = key.size() - i; rest >= 4) {
        uint32_t a = 0, b = 0;  // the first and the last four of the rest
        std::memcpy(&a, key.data() + i, 4);
        std::memcpy(&b, key.data() + key.size() - 4, 4);
        h = fold(h ^ (uint64_t{a} << 32 | b) ^ kOdd, kMix);
    } else if (rest > 0) {
        const auto byte = [&](size_t at) { return uint64_t{static_cast<unsigned char>(key[at])}; };
        // A tail of 1 to 3 bytes takes its first, middle and last byte; with one byte left all
        // three are the same byte.
        h = fold(h ^ (byte(i) << 16 | byte(i + rest / 2) << 8 | byte(key.size() - 1)) ^ kOdd, kMix);
    }
    // The finalizer of MurmurHash3.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// Room for `n` elements in the empty vector `v`, its whole 2 MB stretches
// asked to be backed by huge pages before they are first written: a find
// reads one slot of a table of many megabytes at random, and on small pages
// nearly every such read also misses the address translation cache.
template <class T>
void reserveOnHugePages(std::vector<T>& v, size_t n) {
    // On an empty vector reserve allocates the buffer, and the caller's assign of n elements stays
    // within it, so the advice covers the memory the table uses.
    v.reserve(n);
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    // The start is rounded up and the end down, so only whole 2 MB pages inside the buffer are
    // advised, and a buffer under 2 MB gets none.
    const uintptr_t end = (start + n * sizeof(T)) & ~(kHugePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
}  // namespace

FindIndexes::Index* FindIndexes::lookup(const std::vector<int>& columns) {
    // A grid's finds mostly search the same columns again.
    if (last_ && last_->columns == columns) return last_;
    for (auto& index : indexes_)
        if (index->columns == columns) return last_ = index.get();
    return nullptr;
}

bool FindIndexes::has(const std::vector<int>& columns) const {
    for (const auto& index : indexes_)
        if (index->columns == columns) return true;
    return false;
}

void FindIndexes::rowKey(uint32_t id, const std::vector<int>& columns, std::string& key) const {
    key.clear();
    const Cell* cells = store_.cells(id);
    for (int c : columns) appendKey(key, cells[c], store_.arena());
}

bool FindIndexes::rowHasKey(uint32_t id, const std::vector<int>& columns,
                            std::string_view key) const {
    const Cell* cells = store_.cells(id);
    size_t at = 0;
    for (int c : columns) {
        // The row matches only if each column's part matches in turn and the whole key is
        // consumed.
        at = matchKey(key, at, cells[c], store_.arena(), probeKey_);
        if (at == std::string_view::npos) return false;
    }
    return at == key.size();
}

size_t FindIndexes::probe(const Index& index, uint64_t h, const std::string& key) const {
    const size_t mask = index.slots.size() - 1;
    // The table always keeps an empty slot, being at most half full, so the probe ends at an empty
    // slot or at the key's slot.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = index.slots[i];
        if (s.empty()) return i;
        // The stored 32-bit hash screens out most slots before any cells are compared with the
        // key.
        if (s.hash == static_cast<uint32_t>(h) && rowHasKey(s.id(), index.columns, key)) return i;
    }
}

void FindIndexes::grow(Index& index) {
    std::vector<Slot> old;
    old.swap(index.slots);
    // Doubling keeps the size a power of two, which every mask relies on; an empty table starts at
    // 16.
    const size_t size = std::max<size_t>(16, old.size() * 2);
    reserveOnHugePages(index.slots, size);
    index.slots.assign(size, Slot{});
    const size_t mask = index.slots.size() - 1;
    for (const Slot& s : old) {
        if (s.empty()) continue;
        size_t i = s.hash & mask;
        while (!index.slots[i].empty()) i = (i + 1) & mask;
        index.slots[i] = s;
    }
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void FindIndexes::eraseSlot(Index& index, size_t at) {
    const size_t mask = index.slots.size() - 1;
    --index.used;
    size_t i = at;
    while (true) {
        index.slots[i].head = kNone;
        size_t j = i;
        while (true) {
            j = (j + 1) & mask;
            if (index.slots[j].empty()) return;
            size_t home = index.slots[j].hash & mask;
            // Slot j may stay when its home lies cyclically in (i, j].
            bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) break;
        }
        index.slots[i] = index.slots[j];
        i = j;
    }
}

void FindIndexes::add(Index& index, const std::string& key, uint32_t id) {
    if (id >= index.next.size())
        index.next.resize(std::max<size_t>(id + 1, index.next.size() * 2), kNone);
    // used counts distinct keys, not rows; a table of 16 slots grows before taking its ninth key.
    if ((index.used + 1) * 2 > index.slots.size()) grow(index);
    const uint64_t h = hashKey(key);
    Slot& s = index.slots[probe(index, h, key)];
    if (s.empty()) {
        s.hash = static_cast<uint32_t>(h);
        s.set(id, false);
        index.next[id] = kNone;
        ++index.used;
    } else {
        // A further row with the key is linked right after the head, and the slot's flag records
        // that the chain goes on.
        index.next[id] = index.next[s.id()];
        index.next[s.id()] = id;
        s.set(s.id(), true);
    }
}

void FindIndexes::remove(Index& index, const std::string& key, uint32_t id) {
    if (index.used == 0 || id >= index.next.size()) return;
    size_t at = probe(index, hashKey(key), key);
    Slot& s = index.slots[at];
    if (s.empty()) return;
    uint32_t head = s.id();
    if (head == id) {
        if (index.next[id] == kNone) {
            eraseSlot(index, at);
            return;
        }
        // When the head leaves and other rows share the key, its successor becomes the slot's
        // head; an id not in the chain leaves the index unchanged.
        head = index.next[id];
    } else {
        uint32_t p = head;
        while (index.next[p] != kNone && index.next[p] != id) p = index.next[p];
        if (index.next[p] != id) return;
        index.next[p] = index.next[id];
    }
    index.next[id] = kNone;
    // The flag is recomputed from the new head, so a chain down to one row reads as a single row.
    s.set(head, index.next[head] != kNone);
}

bool FindIndexes::ensure(const std::vector<int>& columns) {
    if (lookup(columns)) return true;
    size_t rows = 0;
    uint32_t maxId = 0;
    for (Buffer b : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        rows += store_.buffer(b).size();
        // All three buffers are indexed, so a filtered or deleted row keeps its entry; find skips
        // it because its position is 0.
        for (uint32_t id : store_.buffer(b)) maxId = std::max(maxId, id);
    }
    if (maxId > kMaxRowId) return false;
    if (indexes_.size() >= kMaxIndexes) {
        // last_ is cleared first if it points at the index about to be dropped.
        if (last_ == indexes_.front().get()) last_ = nullptr;
        indexes_.erase(indexes_.begin());
    }
    auto index = std::make_unique<Index>();
    index->columns = columns;
    size_t slots = 16;
    while (slots < rows * 2) slots *= 2;
    reserveOnHugePages(index->slots, slots);
    index->slots.assign(slots, Slot{});
    index->next.assign(static_cast<size_t>(maxId) + 1, kNone);
    for (Buffer b : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        for (uint32_t id : store_.buffer(b)) {
            rowKey(id, columns, scratch_);
            add(*index, scratch_, id);
        }
    }
    indexes_.push_back(std::move(index));
    return true;
}

void FindIndexes::ensurePositions() {
    if (positionsValid_) return;
    const auto& primary = store_.buffer(Buffer::Primary);
    // The vector is zeroed and reused; only primary rows get a position, so every other id reads
    // 0.
    std::fill(position_.begin(), position_.end(), 0);
    positionIsId_ = true;
    for (size_t i = 0; i < primary.size(); ++i) {
        uint32_t id = primary[i];
        if (id >= position_.size()) position_.resize(id + 1 + id / 4, 0);
        position_[id] = static_cast<uint32_t>(i + 1);
        // positionIsId_ survives only if every primary row sits at the index equal to its id,
        // letting position answer id + 1 without the vector.
        positionIsId_ = positionIsId_ && id == i;
    }
    positionsValid_ = true;
}

long FindIndexes::position(uint32_t id) const {
    if (positionIsId_) return id < store_.buffer(Buffer::Primary).size() ? long{id} + 1 : 0;
    return id < position_.size() ? position_[id] : 0;
}

long FindIndexes::find(const std::vector<int>& columns, const std::string& key, long from,
                       long to) {
    Index* index = lookup(columns);
    if (!index || index->used == 0) return 0;
    ensurePositions();
    const uint64_t h = hashKey(key);
    if (!positionIsId_) {
        // The position of the key's likely row is fetched while its cells
        // are compared with the key, rather than after.
        const uint32_t likely = index->slots[h & (index->slots.size() - 1)].id();
        // The home slot may be empty or hold another key; the size check only keeps the prefetch
        // inside the vector.
        if (likely < position_.size()) __builtin_prefetch(&position_[likely]);
    }
    const Slot& s = index->slots[probe(*index, h, key)];
    if (s.empty()) return 0;
    const bool backwards = to < from;
    long best = 0;
    // The head is visited first; the slot's flag tells whether to follow next past it, and kNone
    // ends the chain.
    for (uint32_t id = s.id(); id != kNone; id = s.more() ? index->next[id] : kNone) {
        const long p = position(id);
        if (p == 0) continue;
        if (!backwards) {
            // Forward the smallest position in [from, to] wins, backward the largest in [to,
            // from]: with matches at 3, 7 and 12, from 5 to 20 gives 7 and from 10 to 1 gives 7.
            if (p >= from && p <= to && (best == 0 || p < best)) best = p;
        } else {
            if (p <= from && p >= to && p > best) best = p;
        }
    }
    return best;
}

void FindIndexes::rowAdded(uint32_t id) {
    if (id > kMaxRowId) {
        // No index takes the row: finds scan from now on.
        last_ = nullptr;
        indexes_.clear();
        return;
    }
    for (auto& index : indexes_) {
        rowKey(id, index->columns, scratch_);
        add(*index, scratch_, id);
    }
}

void FindIndexes::rowReleased(uint32_t id) {
    for (auto& index : indexes_) {
        rowKey(id, index->columns, scratch_);
        remove(*index, scratch_, id);
    }
    if (id < position_.size()) position_[id] = 0;
    // A released row leaves a gap, so positions can no longer be read from ids.
    positionIsId_ = false;
}

void FindIndexes::beforeChange(uint32_t id, int column) {
    for (auto& index : indexes_) {
        // beforeChange must run while the cell still holds its old value, so the row is removed
        // under the key it was added with; afterChange then adds it under the new one.
        if (std::find(index->columns.begin(), index->columns.end(), column) == index->columns.end())
            continue;
        rowKey(id, index->columns, scratch_);
        remove(*index, scratch_, id);
    }
}

void FindIndexes::afterChange(uint32_t id, int column) {
    for (auto& index : indexes_) {
        if (std::find(index->columns.begin(), index->columns.end(), column) == index->columns.end())
            continue;
        rowKey(id, index->columns, scratch_);
        add(*index, scratch_, id);
    }
}

void FindIndexes::renumber(size_t from) {
    if (!positionsValid_) return;
    const auto& primary = store_.buffer(Buffer::Primary);
    // Rows from `from` onward get fresh positions; entries for earlier rows are left as they are.
    for (size_t i = from; i < primary.size(); ++i) {
        uint32_t id = primary[i];
        if (id >= position_.size()) position_.resize(id + 1 + id / 4, 0);
        position_[id] = static_cast<uint32_t>(i + 1);
        positionIsId_ = positionIsId_ && id == i;
    }
}

void FindIndexes::leftPrimary(uint32_t id) {
    if (positionsValid_ && id < position_.size()) position_[id] = 0;
    positionIsId_ = false;
}

void FindIndexes::clear() {
    last_ = nullptr;
    indexes_.clear();
    position_.clear();
    // Returning the vector's memory matters because memoryBytes counts capacities, not sizes.
    position_.shrink_to_fit();
    positionsValid_ = false;
    positionIsId_ = false;
}

size_t FindIndexes::memoryBytes() const {
    size_t bytes = position_.capacity() * sizeof(uint32_t);
    for (const auto& index : indexes_)
        bytes += index->slots.capacity() * sizeof(Slot) + index->next.capacity() * sizeof(uint32_t);
    return bytes;
}

}  // namespace host::dataview
