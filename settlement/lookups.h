#pragma once
// Single-row lookups of the valuation: the item's purchase price, the
// warehouse's cost price and the previous period's closing row. Each tells
// "no row" (nullopt, read as 0 by the callers) from a database failure (a
// failed Status in the operator's words, which stops the run).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/flat_index.h"
#include "host/value/status.h"
#include "settlement/result_buffer.h"

namespace settlement {

// What a lookup by key found: the stored value (itself maybe null), or
// nullopt when no row has the key.
using FoundPrice = std::optional<Num>;

// The item prices and warehouse cost prices the valuation asks for, a price
// per result row, hundreds of thousands of times in a month's run.
//
// Item prices are asked one at a time: the first asks are answered by the
// primary key, one row each, until the table has been asked half as many
// times as it has rows (its largest row id), and at most `pointLookups`
// times; after that the table is read whole, once, into an open-addressing
// index over key texts kept in one string (a node hash map with a heap key
// per entry spent most of a run's valuation allocating and chasing
// pointers).
//
// Cost prices are asked all at once, for the warehouse-and-item keys of the
// run's rows (costPrices). A lookup by key walks two trees (the key index,
// then the table) and costs as much as reading some ten rows of the table in
// order: a few distinct keys are read one by one, in key order; more are read in one
// pass over the table that keeps only the keys asked.
//
// The lookups read one snapshot of the database.
struct CostKey {
    std::string_view branch, item;
};

class PriceLookups {
  public:
    static constexpr long kPointLookups = 100000;
    // Rows of a table read in order for the cost of one lookup by key.
    static constexpr long kRowsPerLookup = 10;
    // `pointLookups`: the most asks of a table answered one row each (none
    // on an engine where each would be a round trip, Engine::inProcess, or
    // whose tables have no row ids to size them by, Engine::rowIds: there
    // the table is read whole in one statement);
    // `rowsPerLookup`: when that many table rows per key asked are more than
    // the table holds, keys are looked up one by one rather than the table read.
    explicit PriceLookups(host::db::Transaction& tx, long pointLookups = kPointLookups,
                          long rowsPerLookup = kRowsPerLookup)
        : tx_(tx),
          pointLookups_(tx.engine().inProcess() && tx.engine().rowIds() ? pointLookups : 0),
          rowsPerLookup_(rowsPerLookup) {}
    // bi_t_item_info.price of the item; nullopt when the master lacks it.
    // The database's failure, in the operator's words, when the read failed.
    host::Result<FoundPrice> itemPrice(std::string_view item);
    // isnull(ic_t_branch_stock.cost_price, 0) of each warehouse and item:
    // `answers[i]` for `keys[i]` (nullopt: no such row), a key asked more
    // than once read once. The database's failure, in the operator's words,
    // when a read failed (`answers` is then incomplete).
    host::Status costPrices(const std::vector<CostKey>& keys, std::vector<FoundPrice>& answers);
    // Forgets every price read (the next ask reads the database again) and
    // the read snapshot; the memory of the tables and of the asks is kept
    // for the next run.
    void forget();

  private:
    host::Status costsFromTable(const std::vector<CostKey>& keys,
                                const std::vector<uint32_t>& distinct,
                                std::vector<FoundPrice>& answers);
    host::Status costsByKey(const std::vector<CostKey>& keys, std::vector<uint32_t> distinct,
                            std::vector<FoundPrice>& answers);
    // The distinct keys of `keys` into asked_ (distinct_, sameAs_), each
    // with its bit set in bits_ (the bit at `bitShift` of its hash).
    void indexKeys(const std::vector<CostKey>& keys, int bitShift);
    // One pass over the whole table for the keys indexKeys took; the first
    // row of a key wins.
    host::Status costsInOnePass(const std::vector<CostKey>& keys, int bitShift,
                                std::vector<FoundPrice>& answers);

    enum class TableState : int8_t { NotRead, Read, Failed };
    // How the next ask of a table is answered.
    enum class Road : int8_t { FromTable, ByKey };

    // Key texts (columns joined by '\x1f', nulls as "") to values; the first
    // row of a key wins.
    class Table {
      public:
        void add(std::string_view key, const Num& value);
        // Back to not read, its memory kept.
        void forget();
        [[nodiscard]] const Cell* find(std::string_view key) const;
        TableState state = TableState::NotRead;
        host::Status failure;  // why the table could not be read (Failed)
        long pointsLeft = -1;  // asks still answered by key; -1 not yet known

      private:
        struct Entry {
            uint32_t offset, size;
            Cell value;
        };
        [[nodiscard]] std::string_view keyOf(size_t entry) const {
            return std::string_view(keys_).substr(entries_[entry].offset, entries_[entry].size);
        }
        std::string keys_;
        std::vector<Entry> entries_;
        host::FlatIndex index_;
    };
    // Reads `sql` (key columns first, the value last) into `into` once; the
    // database's failure when the read failed (and failed before).
    host::Status load(Table& into, const char* sql, int keyColumns);
    // The value of `key` in a table read whole.
    static FoundPrice get(const Table& in, std::string_view key);
    // One row by key through `st` (the key values bound in order).
    host::Result<FoundPrice> point(host::db::Statement& st, std::string_view a,
                                   std::string_view b = {});
    // How the next ask of `table` (named `name`) is answered; the database's
    // failure when the table's size could not be read.
    host::Result<Road> road(Table& table, const char* name);
    // The largest row id of `table` (about its rows), or the database's
    // failure.
    host::Result<long> rowsOf(const char* table);
    // Opens the read snapshot the lookups share, or says why it could not.
    host::Status holdSnapshot();

    host::db::Transaction& tx_;
    long pointLookups_;
    long rowsPerLookup_;
    Table items_;
    // The whole stock table, read once when a second pass over it is asked.
    Table costs_;
    int wholePasses_ = 0;
    // The working memory of costPrices, kept from ask to ask: the distinct
    // keys asked (an index over the keys, a bit per key's hash, the first of
    // each key, the first each repeated key is answered by).
    host::FlatIndex asked_;
    std::vector<uint64_t> bits_;
    std::vector<uint32_t> distinct_, sameAs_;
    // Outside a unit of work every statement would open and close a read
    // transaction of its own (file locks each time): an open cursor holds
    // one read snapshot for all the point lookups.
    host::db::Cursor snapshot_;
};

// The stored closing figures of one warehouse and item in a period.
struct PreviousRow {
    std::string branch_no, item_no;
    Num avg_inprice, settle_qty, settle_amt;  // as stored, nulls kept
};

// Every stored row of `period` in ic_t_total_inout_info, in the table's
// order; the database's failure, in the operator's words, when the read
// failed.
host::Status readPeriodRows(host::db::Transaction& tx, const std::string& period,
                            std::vector<PreviousRow>& rows);

}  // namespace settlement
