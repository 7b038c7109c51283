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
// index costs 8 bytes a slot (at least two slots a distinct key) plus 4 bytes
// a row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/cell.h"

namespace host::dataview {

class RowStore;

class FindIndexes {
  public:
    explicit FindIndexes(RowStore& store) : store_(store) {}

    // Index over `columns` (sorted), built now if it does not exist; false
    // when the grid has rows an index cannot take (ids past kMaxRowId): the
    // caller scans.
    bool has(const std::vector<int>& columns) const;
    [[nodiscard]] bool ensure(const std::vector<int>& columns);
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
    // Row ids an index takes: the top bit of a slot's head is its `more` flag.
    static constexpr uint32_t kMaxRowId = 0x7FFFFFFE;
    static constexpr uint32_t kMore = 0x80000000;
    // 8 bytes: the low 32 bits of the key's hash (which also give the slot
    // the key belongs in, for tables of up to 2^32 slots) and the first row
    // id with the key, whose top bit says that further rows follow it in
    // `next` (a key held by one row is answered without reading `next`).
    struct Slot {
        uint32_t hash = 0;
        uint32_t head = kNone;  // kNone = empty slot
        [[nodiscard]] bool empty() const { return head == kNone; }
        [[nodiscard]] uint32_t id() const { return head & ~kMore; }
        [[nodiscard]] bool more() const { return (head & kMore) != 0; }
        void set(uint32_t id, bool more) { head = id | (more ? kMore : 0); }
    };
    struct Index {
        std::vector<int> columns;
        std::vector<Slot> slots;     // power-of-two size
        std::vector<uint32_t> next;  // row id -> next row id with the same key
        size_t used = 0;             // occupied slots (distinct keys)
    };
    Index* lookup(const std::vector<int>& columns);
    // Whether the row's cells over `columns` make `key` (rowKey() == key,
    // without writing the row's key).
    [[nodiscard]] bool rowHasKey(uint32_t id, const std::vector<int>& columns,
                                 std::string_view key) const;
    // The slot holding `key` (hash `h`), or the empty slot where it would go.
    size_t probe(const Index& index, uint64_t h, const std::string& key) const;
    void add(Index& index, const std::string& key, uint32_t id);
    void remove(Index& index, const std::string& key, uint32_t id);
    void grow(Index& index);
    static void eraseSlot(Index& index, size_t at);
    void ensurePositions();
    // The 1-based primary position of row `id`, 0 when it is not there.
    [[nodiscard]] long position(uint32_t id) const;

    RowStore& store_;
    std::vector<std::unique_ptr<Index>> indexes_;
    Index* last_ = nullptr;           // the index lookup() found last
    std::vector<uint32_t> position_;  // row id -> 1-based primary position, 0 = not primary
    bool positionsValid_ = false;
    // While the primary buffer holds the row ids 0, 1, 2 ... in order (a
    // grid as it was retrieved), a row's position is its id + 1 and find()
    // does not read position_: one memory access fewer for every find over
    // a large grid.
    bool positionIsId_ = false;
    std::string scratch_;
    mutable std::string probeKey_;
};

}  // namespace host::dataview
