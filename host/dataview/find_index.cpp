#include "host/dataview/find_index.h"

#include <algorithm>

#include "host/dataview/row_store.h"

namespace host::dataview {

namespace {
constexpr size_t kMaxIndexes = 8;
}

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

void FindIndexes::add(Index& index, const std::string& key, uint32_t id) {
    Entry& e = index.map[key];
    if (e.first == UINT32_MAX) e.first = id;
    else e.more.push_back(id);
}

void FindIndexes::remove(Index& index, const std::string& key, uint32_t id) {
    auto it = index.map.find(key);
    if (it == index.map.end()) return;
    Entry& e = it->second;
    if (e.first == id) {
        if (e.more.empty()) {
            index.map.erase(it);
            return;
        }
        e.first = e.more.back();
        e.more.pop_back();
        return;
    }
    auto m = std::find(e.more.begin(), e.more.end(), id);
    if (m != e.more.end()) e.more.erase(m);
}

void FindIndexes::ensure(const std::vector<int>& columns) {
    if (lookup(columns)) return;
    if (indexes_.size() >= kMaxIndexes) indexes_.erase(indexes_.begin());
    auto index = std::make_unique<Index>();
    index->columns = columns;
    size_t rows = 0;
    for (Buffer b : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) rows += store_.buffer(b).size();
    index->map.reserve(rows);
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

long FindIndexes::find(const std::vector<int>& columns, const std::string& key, long from, long to) {
    Index* index = lookup(columns);
    if (!index) return 0;
    ensurePositions();
    auto it = index->map.find(key);
    if (it == index->map.end()) return 0;
    const Entry& e = it->second;
    bool backwards = to < from;
    long best = 0;
    auto consider = [&](uint32_t id) {
        long p = id < position_.size() ? position_[id] : 0;
        if (p == 0) return;
        if (!backwards) {
            if (p >= from && p <= to && (best == 0 || p < best)) best = p;
        } else {
            if (p <= from && p >= to && p > best) best = p;
        }
    };
    consider(e.first);
    for (uint32_t id : e.more) consider(id);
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
        if (std::find(index->columns.begin(), index->columns.end(), column) == index->columns.end()) continue;
        rowKey(id, index->columns, scratch_);
        remove(*index, scratch_, id);
    }
}

void FindIndexes::afterChange(uint32_t id, int column) {
    for (auto& index : indexes_) {
        if (std::find(index->columns.begin(), index->columns.end(), column) == index->columns.end()) continue;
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
        bytes += index->map.size() * (sizeof(Entry) + 64) + index->map.bucket_count() * sizeof(void*);
    return bytes;
}

}  // namespace host::dataview
