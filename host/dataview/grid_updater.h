#pragma once
// The update of a grid (ResultGrid::update): its deleted, changed and new
// rows written to its update table, each kind in a few statements over the
// rows bound whole (host/db/row_set.h), whatever their number: in the
// checking where-modes the stored rows it deletes or changes read in one
// statement and checked against the values retrieved; then those deleted in
// one, changed in one per set of columns changed together, and the new rows
// inserted in one per run of rows filling the same columns, their
// identities and the database's defaults read back by the same statement.
// Private to the grid's source files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/cell.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/row_store.h"
#include "host/db/row_set.h"
#include "host/db/transaction.h"

namespace host::dataview {

// The label an operator reads for a column: its heading without the colon.
std::string shownLabel(const Column& column);

class GridUpdater {
  public:
    GridUpdater(ResultGrid& grid, db::Transaction& tx)
        : g_(grid), tx_(tx), def_(*grid.def_), c_(*grid.compiled_), store_(*grid.store_) {}

    // 1 written, -1 failed (the grid's last error and the transaction's
    // status say why; the rows stay as they were).
    int run();

    // Where a row is, for the operator's message.
    struct Place {
        Buffer buffer;
        long row;  // 1-based in its buffer; 0 for a deleted row
    };
    // A stored row the update deletes or changes in place.
    struct Target {
        uint32_t id;
        Place place;
        bool deletes;          // deleted (also to be inserted anew when its key changed)
        std::vector<int> set;  // changed in place: the columns written
    };

  private:
    // The rows of one statement: those whose keys as read are null in the
    // same places (a null key is found by IS NULL, the others by value).
    struct KeyGroup {
        std::vector<bool> nullKeys;  // per key of c_.keys
        std::vector<size_t> rows;    // places in the list the group was made from
    };

    // --- grid_update.cpp: what is written, and the checks --------------------
    bool valuesFitColumns();
    int fail();
    bool check(db::SqlCode rc, const char* what);
    [[nodiscard]] bool checking() const { return def_.update.where != WhereMode::Key; }
    [[nodiscard]] const Cell& originalOf(uint32_t id, int col) const;
    [[nodiscard]] bool modified(uint32_t id, int col) const;
    [[nodiscard]] bool isKey(int col) const;
    [[nodiscard]] std::vector<int> checkedColumns(uint32_t id) const;
    // The rows deleted or changed in place, in the order the operator reads
    // them (the deleted ones first), and the rows to insert.
    void collect(std::vector<Target>& targets, std::vector<uint32_t>& inserts) const;
    // Every target as stored against the values read: false (refused,
    // naming the first row another workstation changed or deleted) or the
    // read's failure.
    bool storedAsRead(const std::vector<Target>& targets);
    [[nodiscard]] std::string changesOf(uint32_t id, const Place& place,
                                        const std::vector<int>& cols,
                                        const std::vector<Cell>& stored,
                                        const Arena& scratch) const;
    [[nodiscard]] std::string rowName(uint32_t id, const Place& place) const;
    bool refuseMissing(const std::vector<Target>& targets);
    bool refuse(const std::string& text);
    // Sets a cell the database gave (an identity, a default), remembering
    // the cell it replaces for a failure to put back.
    void keep(uint32_t id, int col, const Cell& value);
    void setStored(uint32_t id, int col, const Cell& value);

    // --- grid_update_rows.cpp: the statements over many rows -----------------
    // The targets grouped by the keys they were read with.
    [[nodiscard]] std::vector<KeyGroup> byKeys(const std::vector<uint32_t>& ids) const;
    // The stored values of `columns` of each target (nullopt: not stored).
    bool readStored(const std::vector<Target>& targets, const std::vector<int>& columns,
                    std::vector<std::optional<std::vector<Cell>>>& stored, Arena& scratch);
    bool deleteRows(const std::vector<Target>& targets);
    bool updateRows(const std::vector<Target>& targets);
    bool insertRows(const std::vector<uint32_t>& ids);
    // Inserts `ids`, all filling the columns `mask` marks, in one statement.
    bool insertRun(const std::vector<uint32_t>& ids, const std::vector<uint64_t>& mask);
    // The columns a new row fills (its mask over c_.updatable).
    [[nodiscard]] std::vector<uint64_t> insertMask(uint32_t id) const;
    // A row set of the rows `ids`: each one's place in `places` first when
    // given (column n), then its values of `cols` (v0, v1, ...), then its
    // keys as read that `nullKeys` does not mark null (k0, k1, ...).
    [[nodiscard]] db::RowSet rowSet(const std::vector<uint32_t>& ids, const std::vector<int>& cols,
                                    const std::vector<bool>* nullKeys,
                                    const std::vector<size_t>* places) const;
    // "t.k1 = r.k0 AND t.k2 IS NULL" for a key group.
    [[nodiscard]] std::string keyMatch(const std::string& table,
                                       const std::vector<bool>& nullKeys) const;

    ResultGrid& g_;
    db::Transaction& tx_;
    const Definition& def_;
    const ResultGrid::Compiled& c_;
    RowStore& store_;
    struct ReadBack {
        uint32_t id;
        int col;
        Cell before;
    };
    std::vector<ReadBack> readBack_;
};

}  // namespace host::dataview
