#include "host/dataview/row_store.h"

#include "host/dataview/find_index.h"

namespace host::dataview {

RowStore::RowStore(int columns) : columns_(columns), indexes_(std::make_unique<FindIndexes>(*this)) {}

RowStore::~RowStore() = default;

uint32_t RowStore::allocate() {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = next_++;
        if ((id >> kChunkShift) >= chunks_.size())
            chunks_.push_back(std::make_unique<Cell[]>(static_cast<size_t>(columns_) << kChunkShift));
        if (status_.size() <= id) status_.resize(id + 1 + id / 2);
    }
    Cell* c = cells(id);
    for (int i = 0; i < columns_; ++i) c[i] = Cell();
    status_[id] = static_cast<uint8_t>(RowStatus::NotModified);
    return id;
}

void RowStore::release(uint32_t id) {
    indexes_->rowReleased(id);
    changes_.erase(id);
    free_.push_back(id);
}

void RowStore::clear() {
    chunks_.clear();
    next_ = 0;
    free_.clear();
    status_.clear();
    status_.shrink_to_fit();
    changes_.clear();
    for (auto& b : buffers_) {
        b.clear();
        b.shrink_to_fit();
    }
    arena_.clear();
    indexes_->clear();
    touch();
}

void RowStore::reserve(size_t rows) {
    buffers_[0].reserve(rows);
    status_.reserve(rows);
    chunks_.reserve((rows >> kChunkShift) + 1);
}

size_t RowStore::memoryBytes() const {
    size_t bytes = chunks_.size() * (static_cast<size_t>(columns_) << kChunkShift) * sizeof(Cell);
    bytes += status_.capacity();
    for (const auto& b : buffers_) bytes += b.capacity() * sizeof(uint32_t);
    bytes += free_.capacity() * sizeof(uint32_t);
    bytes += arena_.bytes();
    bytes += changes_.size() * (sizeof(RowChanges) + 64);
    bytes += indexes_->memoryBytes();
    return bytes;
}

}  // namespace host::dataview
