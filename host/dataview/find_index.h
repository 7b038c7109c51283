#pragma once
// Hash indexes that answer "first row in [from, to] whose columns equal these
// values" without scanning: one index per searched column set, built on first
// use over every live row, kept current as values and rows change, and the
// position of each row of the primary buffer to pick the nearest match.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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
    struct Entry {
        uint32_t first = UINT32_MAX;
        std::vector<uint32_t> more;
    };
    struct Index {
        std::vector<int> columns;
        std::unordered_map<std::string, Entry> map;
    };
    Index* lookup(const std::vector<int>& columns);
    static void add(Index& index, const std::string& key, uint32_t id);
    static void remove(Index& index, const std::string& key, uint32_t id);
    void ensurePositions();

    RowStore& store_;
    std::vector<std::unique_ptr<Index>> indexes_;
    std::vector<uint32_t> position_;  // row id -> 1-based primary position, 0 = not primary
    bool positionsValid_ = false;
    std::string scratch_;
};

}  // namespace host::dataview
