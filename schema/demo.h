#pragma once
// Demo data: a complete, consistent database of a small retail chain for
// trying the system out and for benchmarks.
//
// Generated from a seed (the same options give the same database): warehouses
// with Chinese names ("000001" 总店 and its stores), a three-level item class
// tree, items with bar codes, custom codes, mnemonic codes, units, sizes,
// purchase and retail prices and a main supplier, suppliers and customers with
// settlement terms, operators with rights on every window, approved documents
// of every kind with their stock flow, point-of-sale sale lines and day sums,
// branch stock with cost prices, the monthly stock settlement of each
// warehouse and item, the daily settlement of every day before the last,
// the supplier batches of the purchase receipts, stock targets (a few of
// them above the stock left), a few open documents and count sheets, and the
// system variables. The last day of activity is `endDate`; nothing reads
// the clock.
//
// Invariants the data keeps:
// - every ic_t_flow row belongs to an approved document: a header of
//   ic_t_inout_store_master (letters A E F D J K O G) with the same letter, an
//   approved count sheet (P), an approved wholesale sheet (I), or the
//   point-of-sale day sums of its warehouse, item and day (S);
// - ic_t_branch_stock.stock_qty is the signed sum of the flow rows of that
//   warehouse and item, and never negative;
// - the monthly stock settlement of a warehouse and item opens each month
//   with the net of the months before, and its last month closes on the
//   branch stock;
// - the period settlement (ic_t_total_inout_info) and the supplier
//   settlement (ic_t_fifo, by the item's main supplier) are stored for every
//   month before the last: each opens on the closing before it (nothing for
//   the first), closes on its opening plus its movements, and the last of
//   them plus the later movements is the branch stock;
// - every item's class is a leaf of the class tree, whose parents exist;
// - document totals are the sums of their lines;
// - the daily settlement (ic_t_jxc_daysum) holds, for every day before the
//   last, each warehouse and item that moved that day: the day's movements
//   by kind as the flow gives them, valued at the warehouse's cost price;
// - every line of an approved purchase receipt is a supplier batch
//   (ic_t_sup_flow) of its quantity and amount, with the goods' expiry date
//   (also on the line) and the quantity sold from it so far: the sales of the
//   warehouse and item taken from its batches oldest first.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/db/sql_code.h"
#include "host/value/datetime.h"

namespace host::db {
class Transaction;
}

namespace schema {

struct DemoOptions {
    int items = 2000;
    int warehouses = 6;  // the head office included
    int days = 60;       // days of activity, ending at endDate
    uint64_t seed = 1;
    // Approximate number of stock flow rows; 0 derives it from the sizes.
    int64_t flowRows = 0;
    host::Date endDate{2026, 1, 31};
    // Password of the demo operator "1001" (演示操作员); empty leaves the
    // operator without a password, so that it cannot log in.
    std::string operatorPassword;
};

struct DemoSummary {
    int64_t items = 0;
    int64_t warehouses = 0;
    int64_t suppliers = 0;
    int64_t customers = 0;
    int64_t documents = 0;  // stock documents, count sheets, wholesale sheets, orders
    int64_t documentLines = 0;
    int64_t flowRows = 0;
    int64_t posLines = 0;
    int64_t stockRows = 0;
};

// Called now and then with the current stage and the fraction done (0..1).
using ProgressFn = std::function<void(std::string_view stage, double fraction)>;

// Creates the schema if needed and fills an empty database, all in one
// transaction. Returns kSqlOk, or kSqlFailed with the reason in the transaction's
// sqlerrtext (nothing is written then): bad options, a database that already
// holds items, or a failed statement.
host::db::SqlCode generateDemo(host::db::Transaction& tx, const DemoOptions& options,
                               const ProgressFn& progress = {}, DemoSummary* summary = nullptr);

}  // namespace schema
