#include "host/dataview/row_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "host/dataview/find_index.h"

namespace host::dataview {

RowStore::RowStore(int columns)
    : columns_(columns), indexes_(std::make_unique<FindIndexes>(*this)) {}

RowStore::~RowStore() {
    releaseSlabs();
}

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Slabs hold many chunks back to back: the space left at a slab's end (less
// than one chunk) is the only waste, and pages are resident only once a
// chunk in them is used.
constexpr size_t kSlabBytes = size_t(32) << 20;
constexpr size_t kMinChunksPerSlab = 16;
}  // namespace

Cell* RowStore::newChunk() {
    size_t chunkBytes = (static_cast<size_t>(columns_) << kChunkShift) * sizeof(Cell);
    if (chunks_.size() < 4) {
        // Small grids (most of them) take plain pages, one chunk at a time.
        size_t bytes = (chunkBytes + 4095) / 4096 * 4096;
        void* raw =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        slabs_.push_back({raw, bytes});
        slabUsed_ = bytes;  // full: the next chunk takes a new mapping
        chunkBytesUsed_ += chunkBytes;
        return static_cast<Cell*>(raw);
    }
    if (slabUsed_ + chunkBytes > slabs_.back().bytes) {
        size_t bytes = std::max(kSlabBytes, chunkBytes * kMinChunksPerSlab);
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // Map one huge page more, then keep the part that starts on a huge-page boundary.
        size_t mapped = bytes + kHugePage;
        void* raw =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        auto start = reinterpret_cast<uintptr_t>(raw);
        uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) munmap(raw, aligned - start);
        size_t tail = (start + mapped) - (aligned + bytes);
        if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
        slabs_.push_back({reinterpret_cast<void*>(aligned), bytes});
        slabUsed_ = 0;
    }
    Cell* chunk = reinterpret_cast<Cell*>(static_cast<char*>(slabs_.back().base) + slabUsed_);
    slabUsed_ += chunkBytes;
    chunkBytesUsed_ += chunkBytes;
    return chunk;  // zero-filled: every cell null
}

void RowStore::releaseSlabs() {
    for (const Slab& s : slabs_) munmap(s.base, s.bytes);
    slabs_.clear();
    slabUsed_ = 0;
    chunkBytesUsed_ = 0;
}

uint32_t RowStore::allocate() {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        Cell* c = cells(id);
        for (int i = 0; i < columns_; ++i) c[i] = Cell();
    } else {
        // A row never used before: its cells are still zero, i.e. null.
        id = next_++;
        if ((id >> kChunkShift) >= chunks_.size()) chunks_.push_back(newChunk());
        if (status_.size() <= id) status_.resize(id + 1 + id / 2);
    }
    status_[id] = static_cast<uint8_t>(RowStatus::NotModified);
    return id;
}

void RowStore::release(uint32_t id) {
    indexes_->rowReleased(id);
    changes_.erase(id);
    free_.push_back(id);
}

void RowStore::swapRows(RowStore& other) {
    chunks_.swap(other.chunks_);
    slabs_.swap(other.slabs_);
    std::swap(slabUsed_, other.slabUsed_);
    std::swap(chunkBytesUsed_, other.chunkBytesUsed_);
    std::swap(next_, other.next_);
    free_.swap(other.free_);
    status_.swap(other.status_);
    changes_.swap(other.changes_);
    for (size_t b = 0; b < std::size(buffers_); ++b) buffers_[b].swap(other.buffers_[b]);
    arena_.swap(other.arena_);
    indexes_->clear();
    other.indexes_->clear();
    touch();
    other.touch();
}

void RowStore::clear() {
    chunks_.clear();
    releaseSlabs();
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
    size_t bytes = chunkBytesUsed_;
    bytes += status_.capacity();
    for (const auto& b : buffers_) bytes += b.capacity() * sizeof(uint32_t);
    bytes += free_.capacity() * sizeof(uint32_t);
    bytes += arena_.bytes();
    bytes += changes_.size() * (sizeof(RowChanges) + 64);
    bytes += indexes_->memoryBytes();
    return bytes;
}

}  // namespace host::dataview
