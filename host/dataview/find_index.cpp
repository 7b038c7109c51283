#include "host/dataview/find_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "host/dataview/row_store.h"

namespace host::dataview {

namespace {
constexpr size_t kMaxIndexes = 8;
uint64_t hashKey(const std::string& key) {
    return std::hash<std::string_view>{}(key);
}
}  // namespace

FindIndexes::Index* FindIndexes::lookup(const std::vector<int>& columns) {
    for (auto& index : indexes_)
        if (index->columns == columns) return index.get();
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

size_t FindIndexes::probe(const Index& index, uint64_t h, const std::string& key) const {
    const size_t mask = index.slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = index.slots[i];
        if (s.head == kNone) return i;
        if (s.hash == h) {
            rowKey(s.head, index.columns, probeKey_);
            if (probeKey_ == key) return i;
        }
    }
}

void FindIndexes::grow(Index& index) {
    std::vector<Slot> old;
    old.swap(index.slots);
    index.slots.assign(std::max<size_t>(16, old.size() * 2), Slot{});
    const size_t mask = index.slots.size() - 1;
    for (const Slot& s : old) {
        if (s.head == kNone) continue;
        size_t i = s.hash & mask;
        while (index.slots[i].head != kNone) i = (i + 1) & mask;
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
            if (index.slots[j].head == kNone) return;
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
    if ((index.used + 1) * 2 > index.slots.size()) grow(index);
    const uint64_t h = hashKey(key);
    Slot& s = index.slots[probe(index, h, key)];
    if (s.head == kNone) {
        s.hash = h;
        s.head = id;
        s.more = 0;
        index.next[id] = kNone;
        ++index.used;
    } else {
        index.next[id] = index.next[s.head];
        index.next[s.head] = id;
        s.more = 1;
    }
}

void FindIndexes::remove(Index& index, const std::string& key, uint32_t id) {
    if (index.used == 0 || id >= index.next.size()) return;
    size_t at = probe(index, hashKey(key), key);
    Slot& s = index.slots[at];
    if (s.head == kNone) return;
    if (s.head == id) {
        if (index.next[id] == kNone) {
            eraseSlot(index, at);
            return;
        }
        s.head = index.next[id];
    } else {
        uint32_t p = s.head;
        while (index.next[p] != kNone && index.next[p] != id) p = index.next[p];
        if (index.next[p] != id) return;
        index.next[p] = index.next[id];
    }
    index.next[id] = kNone;
    s.more = index.next[s.head] != kNone ? 1 : 0;
}

void FindIndexes::ensure(const std::vector<int>& columns) {
    if (lookup(columns)) return;
    if (indexes_.size() >= kMaxIndexes) indexes_.erase(indexes_.begin());
    auto index = std::make_unique<Index>();
    index->columns = columns;
    size_t rows = 0;
    uint32_t maxId = 0;
    for (Buffer b : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        rows += store_.buffer(b).size();
        for (uint32_t id : store_.buffer(b)) maxId = std::max(maxId, id);
    }
    size_t slots = 16;
    while (slots < rows * 2) slots *= 2;
    index->slots.assign(slots, Slot{});
    index->next.assign(static_cast<size_t>(maxId) + 1, kNone);
    for (Buffer b : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        for (uint32_t id : store_.buffer(b)) {
            rowKey(id, columns, scratch_);
            add(*index, scratch_, id);
        }
    }
    indexes_.push_back(std::move(index));
}

void FindIndexes::ensurePositions() {
    if (positionsValid_) return;
    const auto& primary = store_.buffer(Buffer::Primary);
    std::fill(position_.begin(), position_.end(), 0);
    for (size_t i = 0; i < primary.size(); ++i) {
        uint32_t id = primary[i];
        if (id >= position_.size()) position_.resize(id + 1 + id / 4, 0);
        position_[id] = static_cast<uint32_t>(i + 1);
    }
    positionsValid_ = true;
}

long FindIndexes::find(const std::vector<int>& columns, const std::string& key, long from,
                       long to) {
    Index* index = lookup(columns);
    if (!index || index->used == 0) return 0;
    ensurePositions();
    const uint64_t h = hashKey(key);
    // The position of the key's likely row is fetched while its cells are
    // compared with the key, rather than after.
    const uint32_t likely = index->slots[h & (index->slots.size() - 1)].head;
    if (likely < position_.size()) __builtin_prefetch(&position_[likely]);
    const Slot& s = index->slots[probe(*index, h, key)];
    if (s.head == kNone) return 0;
    const bool backwards = to < from;
    long best = 0;
    for (uint32_t id = s.head; id != kNone; id = s.more ? index->next[id] : kNone) {
        long p = id < position_.size() ? position_[id] : 0;
        if (p == 0) continue;
        if (!backwards) {
            if (p >= from && p <= to && (best == 0 || p < best)) best = p;
        } else {
            if (p <= from && p >= to && p > best) best = p;
        }
    }
    return best;
}

void FindIndexes::rowAdded(uint32_t id) {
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
}

void FindIndexes::beforeChange(uint32_t id, int column) {
    for (auto& index : indexes_) {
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
    for (size_t i = from; i < primary.size(); ++i) {
        uint32_t id = primary[i];
        if (id >= position_.size()) position_.resize(id + 1 + id / 4, 0);
        position_[id] = static_cast<uint32_t>(i + 1);
    }
}

void FindIndexes::leftPrimary(uint32_t id) {
    if (positionsValid_ && id < position_.size()) position_[id] = 0;
}

void FindIndexes::clear() {
    indexes_.clear();
    position_.clear();
    position_.shrink_to_fit();
    positionsValid_ = false;
}

size_t FindIndexes::memoryBytes() const {
    size_t bytes = position_.capacity() * sizeof(uint32_t);
    for (const auto& index : indexes_)
        bytes += index->slots.capacity() * sizeof(Slot) + index->next.capacity() * sizeof(uint32_t);
    return bytes;
}

}  // namespace host::dataview
