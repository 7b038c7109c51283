#pragma once
// Rows of a large in-memory result kept in fixed chunks: appending never moves
// the rows already stored (a settlement row is over a kilobyte, and a vector
// moving hundreds of thousands of them on every growth costs more than the
// work on them), and memory is taken one chunk at a time.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace host {

template <class T, size_t Chunk = 64>
class ChunkedRows {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return chunks_[i / Chunk][i % Chunk]; }
    const T& operator[](size_t i) const { return chunks_[i / Chunk][i % Chunk]; }

    // A default-constructed row at the end.
    T& emplace_back() {
        if (size_ % Chunk == 0) chunks_.push_back(std::make_unique<T[]>(Chunk));
        return (*this)[size_++];
    }
    void push_back(T row) { emplace_back() = std::move(row); }
    void clear() {
        chunks_.clear();
        size_ = 0;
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
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

}  // namespace host
