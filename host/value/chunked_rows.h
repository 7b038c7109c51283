#pragma once
// Rows of a large in-memory result kept in fixed chunks: appending never moves
// the rows already stored (a settlement row is over a kilobyte, and a vector
// moving hundreds of thousands of them on every growth costs more than the
// work on them), and memory is taken one chunk at a time. Past the first few
// chunks, chunks are carved from 2 MB-aligned mappings that may use huge
// pages: touching a million fresh rows then costs hundreds of page faults, not
// hundreds of thousands (the faults were a quarter of a settlement's passes).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace host {

template <class T, size_t Chunk = 64>
class ChunkedRows {
  public:
    ChunkedRows() = default;
    ChunkedRows(const ChunkedRows&) = delete;
    ChunkedRows& operator=(const ChunkedRows&) = delete;
    ChunkedRows(ChunkedRows&& o) noexcept { swap(o); }
    ChunkedRows& operator=(ChunkedRows&& o) noexcept {
        if (this != &o) {
            clear();
            swap(o);
        }
        return *this;
    }
    ~ChunkedRows() { clear(); }

    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return chunks_[i / Chunk][i % Chunk]; }
    const T& operator[](size_t i) const { return chunks_[i / Chunk][i % Chunk]; }

    // A default-constructed row at the end.
    T& emplace_back() {
        if (size_ % Chunk == 0 && size_ / Chunk == chunks_.size()) chunks_.push_back(newChunk());
        T* row = new (&chunks_[size_ / Chunk][size_ % Chunk]) T();
        ++size_;
        return *row;
    }
    void push_back(T row) { emplace_back() = std::move(row); }
    // Destroys the rows and keeps their memory for the rows appended next: a
    // result emptied and filled again (a settlement day after day, run after
    // run) touches no fresh pages, which the system must first clear.
    void recycle() {
        for (size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
        size_ = 0;
    }
    void clear() {
        for (size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
        size_ = 0;
        for (size_t c = 0; c < chunks_.size() && c < kPlainChunks; ++c)
            ::operator delete(static_cast<void*>(chunks_[c]), std::align_val_t(alignof(T)));
        chunks_.clear();
        for (const auto& [base, bytes] : slabs_) munmap(base, bytes);
        slabs_.clear();
        slabUsed_ = 0;
    }

    template <class Rows, class Row>
    class basic_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Row*;
        using reference = Row&;
        basic_iterator() = default;
        basic_iterator(Rows* rows, size_t i) : rows_(rows), i_(i) {}
        reference operator*() const { return (*rows_)[i_]; }
        pointer operator->() const { return &(*rows_)[i_]; }
        basic_iterator& operator++() {
            ++i_;
            return *this;
        }
        basic_iterator operator++(int) {
            basic_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const basic_iterator& o) const { return i_ == o.i_; }

      private:
        Rows* rows_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = basic_iterator<ChunkedRows, T>;
    using const_iterator = basic_iterator<const ChunkedRows, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size_}; }

  private:
    static constexpr size_t kPlainChunks = 8;  // small results take plain heap memory
    static constexpr size_t kChunkBytes = sizeof(T) * Chunk;
    static constexpr size_t kHugePage = size_t(2) << 20;
    static constexpr size_t kSlabBytes =
        (kChunkBytes * 16 + kHugePage - 1) / kHugePage * kHugePage;  // 16 chunks or more

    // Raw storage for Chunk rows; rows are constructed as they are appended.
    T* newChunk() {
        if (chunks_.size() < kPlainChunks)
            return static_cast<T*>(::operator new(kChunkBytes, std::align_val_t(alignof(T))));
        if (slabs_.empty() || slabUsed_ + kChunkBytes > kSlabBytes) {
            // One huge page more is mapped, then only the aligned part kept.
            const size_t mapped = kSlabBytes + kHugePage;
            void* raw =
                mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED) throw std::bad_alloc();
            const auto start = reinterpret_cast<uintptr_t>(raw);
            const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
            if (aligned > start) munmap(raw, aligned - start);
            const size_t tail = (start + mapped) - (aligned + kSlabBytes);
            if (tail) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), tail);
            madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);
            slabs_.emplace_back(reinterpret_cast<void*>(aligned), kSlabBytes);
            slabUsed_ = 0;
        }
        T* chunk = reinterpret_cast<T*>(static_cast<char*>(slabs_.back().first) + slabUsed_);
        slabUsed_ += kChunkBytes;
        return chunk;
    }
    void swap(ChunkedRows& o) noexcept {
        std::swap(chunks_, o.chunks_);
        std::swap(slabs_, o.slabs_);
        std::swap(slabUsed_, o.slabUsed_);
        std::swap(size_, o.size_);
    }

    std::vector<T*> chunks_;
    std::vector<std::pair<void*, size_t>> slabs_;
    size_t slabUsed_ = 0;
    size_t size_ = 0;
};

}  // namespace host
