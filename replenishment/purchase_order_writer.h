#pragma once
// The purchase order writer: one order (number, header, lines) in one unit of
// work, from lines handed to it as plain values. The automatic purchase
// window reads its grid into lines and calls it for each order it writes; the
// writer itself knows no window.
//
// Two roads take lines differently:
// - per supplier (the 生成单据 command): the lines of one supplier and one
//   warehouse, ticked, with an item and a quantity above 0;
// - single document: every ticked line of the warehouse with an item and a
//   quantity that is not 0 and not below a threshold; its lines also carry
//   the suggested quantity (other3).
// A road that takes no line writes nothing and draws no number.
//
// Amounts are exact: quantity times the item's purchase price as decimals. A
// quantity, price or amount that the database cannot keep exactly
// (host/db/exact_storage.h: more than 15 digits) refuses the order, naming
// the line, as does an item missing from the item master: nothing is written
// then. So does a supplier whose record cannot be read (a damaged page: the
// failure says "数据库文件已损坏").
//
// The order is one unit of work of an operator's command: stray work of bare
// statements left open on the connection is discarded first; a unit already
// open is joined, and its opener commits.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/value/datetime.h"
#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

// The failure's words when another workstation's write held the database
// past the busy timeout: nothing of the order was written.
inline constexpr const char* kOrderDatabaseBusy =
    "数据库正忙（其他工作站正在写入数据），采购订单未生成，没有写入任何数据。\r\n请稍后再试一次。";

// One grid row as the writer reads it.
struct PurchaseLine {
    long row = 0;                           // the row's number in the window, for messages
    std::string supplier;                   // sup_no
    std::string branch;                     // the warehouse the row was retrieved or looked up for
    std::string item;                       // item_no
    bool ticked = true;                     // check_flag "1"
    std::optional<host::Decimal> quantity;  // actual_qty; nullopt for null
    host::Decimal stock;                    // stock_qty (null as 0)
    host::Decimal advice;                   // advice_qty (null as 0)
};

enum class OrderRoad { PerSupplier, SingleDocument };

// What the order is for.
struct PurchaseOrder {
    OrderRoad road = OrderRoad::PerSupplier;
    std::string supplier;  // the header's sup_no; per supplier also the lines'
    std::string branch;    // the header's branch_no and the lines' warehouse
    std::string operId;
    host::DateTime madeAt;
    host::Decimal threshold;  // single document: the lowest quantity taken
};

// An order written and committed.
struct WrittenOrder {
    std::string sheetNo;     // its number
    std::vector<long> rows;  // the rows that became its lines
};

class PurchaseOrderWriter {
  public:
    // Draws the next purchase order number on the writer's transaction, or
    // says why none can be had (as host::services::SheetNumbers::draw).
    using NumberSource = std::function<host::Result<std::string>()>;

    PurchaseOrderWriter(host::db::Transaction& tx, NumberSource drawNumber);

    // Whether `line` goes into `order` on its road.
    static bool takes(const PurchaseOrder& order, const PurchaseLine& line);
    // Writes the order of the lines `order` takes, as one unit of work:
    // the order written; nullopt when the road takes no line (nothing
    // written, no number drawn); or what failed, nothing kept.
    host::Result<std::optional<WrittenOrder>> write(const PurchaseOrder& order,
                                                    const std::vector<PurchaseLine>& lines);

  private:
    // Steps of write, inside its unit of work.
    host::Status writeHeader(const std::string& number, const PurchaseOrder& order);
    // The lines' values as their row of co_t_order_child takes them (sheet_no
    // left out), in line order: the item master's price and unit of every
    // line read in one statement; the refusal naming the first line whose
    // item is missing or whose figures cannot be kept exactly.
    host::Result<std::vector<std::vector<host::Value>>> lineValues(
        const std::vector<const PurchaseLine*>& taken, bool single);
    host::Status writeLines(const std::string& number,
                            const std::vector<std::vector<host::Value>>& lines);
    // The failure the transaction states; "数据库操作失败" when it states none.
    host::Status databaseFailure() const;

    host::db::Transaction& tx_;
    NumberSource drawNumber_;
};

}  // namespace replenishment
