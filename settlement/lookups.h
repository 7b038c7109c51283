#pragma once
// Single-row lookups of the valuation: the item's purchase price, the
// warehouse's cost price and the previous period's closing row. Each tells
// "no row" (status 100, read as 0 by the callers) from a database failure
// (status -1, which stops the run).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/db/transaction.h"
#include "settlement/result_buffer.h"

namespace settlement {

struct Lookup {
    int status = 0;  // 0 found, 100 no row, -1 failed
    Num value;       // the value found (may be null); nullopt otherwise
};

// The warehouse cost prices and item prices are read once per run, each with
// one query over its whole table, and then found by key: a settlement asks
// for a price per result row, hundreds of thousands of times. The keys stand
// in one text and the table is an open-addressing index over them (a node
// hash map with a heap key per entry spent most of a daily run's valuation
// allocating and chasing pointers).
//
// A run with few result rows (a daily run of one day) need not read a whole
// table of hundreds of thousands of prices: asks are answered by the primary
// key, one row each, until a table has been asked half as many times as it
// has rows (its largest row id; a lookup by key costs about two rows of a
// scan), and at most kPointLookups times; after that the table is read
// whole. The lookups read one snapshot of the database.
class PriceLookups {
  public:
    static constexpr long kPointLookups = 100000;
    // `pointLookups`: the most asks of a table answered one row each.
    explicit PriceLookups(host::db::Transaction& tx, long pointLookups = kPointLookups)
        : tx_(tx), pointLookups_(pointLookups) {}
    // bi_t_item_info.price of the item.
    Lookup itemPrice(std::string_view item);
    // isnull(ic_t_branch_stock.cost_price, 0) of the warehouse and item.
    Lookup costPrice(std::string_view branch, std::string_view item);

  private:
    // Key texts (columns joined by '\x1f', nulls as "") to values; the first
    // row of a key wins.
    class Table {
      public:
        void add(std::string_view key, const Num& value);
        const Cell* find(std::string_view key) const;
        int state = 0;         // 0 not read, 1 read, -1 failed
        long pointsLeft = -1;  // asks still answered by key; -1 not yet known

      private:
        struct Entry {
            uint64_t hash;
            uint32_t offset, size;
            Cell value;
        };
        struct Slot {
            uint64_t hash = 0;
            uint32_t entry = 0;  // entry index + 1; 0 = empty
        };
        size_t probe(uint64_t hash, std::string_view key) const;
        void grow();
        std::string keys_;
        std::vector<Entry> entries_;
        std::vector<Slot> slots_;  // a power of two, at most half full
    };
    // Reads `sql` (key columns first, the value last) into `into` once; -1
    // when the read failed (the transaction holds the error).
    int load(Table& into, const char* sql, int keyColumns);
    static Lookup get(const Table& in, std::string_view key, int state);
    // One row by key through `sql` (the key values bound in order).
    Lookup point(const char* sql, std::string_view a, std::string_view b = {});
    // Whether the next ask of `table` (named `name`) is answered by key; -1
    // when the table's size could not be read.
    int byKey(Table& table, const char* name);

    host::db::Transaction& tx_;
    long pointLookups_;
    Table items_, costs_;
    std::string key_;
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
// order; false (the transaction holds the error) when the read failed.
bool readPeriodRows(host::db::Transaction& tx, const std::string& period,
                    std::vector<PreviousRow>& rows);

}  // namespace settlement
