#pragma once
// Hash indexes that answer "first row in [from, to] whose columns equal these
// values" without scanning: one index per searched column set, built on first
// use over every live row, kept current as values and rows change, and the
// position of each row of the primary buffer to pick the nearest match.
//
// An index is an open-addressing table (linear probing) of slots holding a
// key's 64-bit hash and the first row id with that key; further rows with the
// same key are chained through a per-row `next` array. The keys themselves are
// not stored: a candidate is confirmed by comparing the row's own cells, so an
// index costs 16 bytes a distinct key plus 4 bytes a row.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/cell.h"

namespace host::dataview {

class RowStore;

class FindIndexes {
  public:
    explicit FindIndexes(RowStore& store) : store_(store) {}

    // Index over `columns` (sorted), built now if it does not exist.
    bool has(const std::vector<int>& columns) const;
    void ensure(const std::vector<int>& columns);
    // The row (1-based position in the primary buffer) matching `key` that is
    // nearest to `from` within [from, to], or within [to, from] searching
    // backwards when to < from; 0 when none.
    long find(const std::vector<int>& columns, const std::string& key, long from, long to);
    // The key of a row over `columns`, as find() takes it.
    void rowKey(uint32_t id, const std::vector<int>& columns, std::string& key) const;

    // Maintenance, called by the grid.
    void rowAdded(uint32_t id);
    void rowReleased(uint32_t id);
    void beforeChange(uint32_t id, int column);
    void afterChange(uint32_t id, int column);
    // The primary buffer changed from position `from` (0-based) on.
    void renumber(size_t from);
    void leftPrimary(uint32_t id);
    void invalidatePositions() { positionsValid_ = false; }
    void clear();
    bool empty() const { return indexes_.empty(); }
    size_t memoryBytes() const;

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint32_t head = kNone;  // first row id with this key; kNone = empty slot
        uint32_t more = 0;      // 1 when further rows follow `head` in `next`: a key
                                // held by one row is answered without reading `next`
    };
    struct Index {
        std::vector<int> columns;
        std::vector<Slot> slots;     // power-of-two size
        std::vector<uint32_t> next;  // row id -> next row id with the same key
        size_t used = 0;             // occupied slots (distinct keys)
    };
    Index* lookup(const std::vector<int>& columns);
    // The slot holding `key` (hash `h`), or the empty slot where it would go.
    size_t probe(const Index& index, uint64_t h, const std::string& key) const;
    void add(Index& index, const std::string& key, uint32_t id);
    void remove(Index& index, const std::string& key, uint32_t id);
    void grow(Index& index);
    static void eraseSlot(Index& index, size_t at);
    void ensurePositions();

    RowStore& store_;
    std::vector<std::unique_ptr<Index>> indexes_;
    std::vector<uint32_t> position_;  // row id -> 1-based primary position, 0 = not primary
    bool positionsValid_ = false;
    std::string scratch_;
    mutable std::string probeKey_;
};

}  // namespace host::dataview
