#pragma once
// The rows of a result grid: cells in chunks addressed by a row id, the three
// buffers as lists of row ids, row statuses, and per-column modified flags and
// original values for the rows that changed. Two grids that share data share
// one RowStore.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/dataview/cell.h"

namespace host::dataview {

enum class RowStatus : uint8_t { NotModified, DataModified, New, NewModified };
enum class Buffer { Primary = 0, Filtered = 1, Deleted = 2 };

class FindIndexes;

// Changes of one row: which columns were set, and the values retrieved from
// the database for those columns (retrieved rows only).
struct RowChanges {
    std::vector<uint64_t> modified;
    std::vector<std::pair<int, Cell>> originals;

    [[nodiscard]] bool isModified(int col) const {
        size_t w = static_cast<size_t>(col) / 64;
        return w < modified.size() && (modified[w] >> (col % 64) & 1);
    }
    void setModified(int col) {
        size_t w = static_cast<size_t>(col) / 64;
        if (modified.size() <= w) modified.resize(w + 1);
        modified[w] |= uint64_t(1) << (col % 64);
    }
    void clearModified(int col) {
        size_t w = static_cast<size_t>(col) / 64;
        if (w < modified.size()) modified[w] &= ~(uint64_t(1) << (col % 64));
    }
    [[nodiscard]] bool anyModified() const {
        for (uint64_t w : modified)
            if (w) return true;
        return false;
    }
    [[nodiscard]] const Cell* original(int col) const {
        for (const auto& [c, cell] : originals)
            if (c == col) return &cell;
        return nullptr;
    }
};

class RowStore {
  public:
    static constexpr uint32_t kNoRow = UINT32_MAX;
    static constexpr int kChunkShift = 10;  // 1024 rows per chunk

    explicit RowStore(int columns);
    ~RowStore();

    int columns() const { return columns_; }

    // A fresh row id with null cells.
    uint32_t allocate();
    // Gives a row id back (its changes and index entries go with it).
    void release(uint32_t id);

    Cell* cells(uint32_t id) {
        return chunks_[id >> kChunkShift] +
               static_cast<size_t>(id & ((1u << kChunkShift) - 1)) * columns_;
    }
    const Cell* cells(uint32_t id) const {
        return chunks_[id >> kChunkShift] +
               static_cast<size_t>(id & ((1u << kChunkShift) - 1)) * columns_;
    }

    RowStatus status(uint32_t id) const { return static_cast<RowStatus>(status_[id]); }
    void setStatus(uint32_t id, RowStatus s) { status_[id] = static_cast<uint8_t>(s); }

    RowChanges* changes(uint32_t id) {
        auto it = changes_.find(id);
        return it == changes_.end() ? nullptr : &it->second;
    }
    const RowChanges* changes(uint32_t id) const {
        auto it = changes_.find(id);
        return it == changes_.end() ? nullptr : &it->second;
    }
    RowChanges& changesFor(uint32_t id) { return changes_[id]; }
    void dropChanges(uint32_t id) { changes_.erase(id); }
    const std::unordered_map<uint32_t, RowChanges>& allChanges() const { return changes_; }

    std::vector<uint32_t>& buffer(Buffer b) { return buffers_[static_cast<int>(b)]; }
    const std::vector<uint32_t>& buffer(Buffer b) const { return buffers_[static_cast<int>(b)]; }

    Arena& arena() { return arena_; }
    const Arena& arena() const { return arena_; }

    // Empties everything (retrieve, reset).
    void clear();
    // Exchanges every row with `other` (a store of as many columns): a
    // retrieve reads into a store of its own and takes its rows only once
    // the read has succeeded. The find indexes of both start afresh.
    void swapRows(RowStore& other);
    void reserve(size_t rows);

    // Bumped on every change of values, rows or order; caches compare it.
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

    // Find indexes and row positions (see find_index.h).
    FindIndexes& indexes() { return *indexes_; }

    size_t memoryBytes() const;

  private:
    // Chunks of rows are carved from large zero-filled mappings that use huge
    // pages where the system offers them: a million-row retrieve then costs a
    // few hundred page faults instead of a hundred thousand.
    struct Slab {
        void* base;
        size_t bytes;
    };
    Cell* newChunk();
    void releaseSlabs();

    int columns_;
    std::vector<Cell*> chunks_;
    std::vector<Slab> slabs_;
    size_t slabUsed_ = 0;
    size_t chunkBytesUsed_ = 0;
    uint32_t next_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint8_t> status_;
    std::unordered_map<uint32_t, RowChanges> changes_;
    std::vector<uint32_t> buffers_[3];
    Arena arena_;
    uint64_t version_ = 0;
    std::unique_ptr<FindIndexes> indexes_;
};

}  // namespace host::dataview
