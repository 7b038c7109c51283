#pragma once
// Single-row lookups of the valuation: the item's purchase price, the
// warehouse's cost price and the previous period's closing row. Each tells
// "no row" (status 100, read as 0 by the callers) from a database failure
// (status -1, which stops the run).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/db/transaction.h"
#include "settlement/result_buffer.h"

namespace settlement {

struct Lookup {
    int status = 0;  // 0 found, 100 no row, -1 failed
    Num value;       // the value found (may be null); nullopt otherwise
};

// The warehouse cost prices and item prices are read once per run, each with
// one query over its whole table, and then found by key: a settlement asks
// for a price per result row, hundreds of thousands of times.
class PriceLookups {
  public:
    explicit PriceLookups(host::db::Transaction& tx) : tx_(tx) {}
    // bi_t_item_info.price of the item.
    Lookup itemPrice(std::string_view item);
    // isnull(ic_t_branch_stock.cost_price, 0) of the warehouse and item.
    Lookup costPrice(std::string_view branch, std::string_view item);

  private:
    // Reads `sql` (key columns first, the value last) into `into` once; -1
    // when the read failed (the transaction holds the error).
    int load(std::unordered_map<std::string, Num>& into, int& state, const char* sql,
             int keyColumns);
    Lookup get(const std::unordered_map<std::string, Num>& in, int state);

    host::db::Transaction& tx_;
    std::unordered_map<std::string, Num> items_, costs_;
    int itemsState_ = 0, costsState_ = 0;  // 0 not read, 1 read, -1 failed
    std::string key_;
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
