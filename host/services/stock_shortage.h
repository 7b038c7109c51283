#pragma once
// Whether a warehouse holds what an outgoing document takes: the document's
// quantities added up per item, each against the item's book stock
// (host/services/branch_stock.h). An approval of outgoing stock is refused on
// the first item short, naming it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// What a document takes of one item: its lines' quantities added up.
struct StockNeed {
    std::string item;
    Decimal qty;
};

// An item the warehouse holds less of than is needed.
struct StockShortage {
    std::string item;
    Decimal stock;   // the book stock
    Decimal needed;  // what the document takes
};

// What `lines` (one entry per line shown) take per item: the quantities of
// an item added up, in the order the items first appear; a line without an
// item is passed over.
std::vector<StockNeed> neededPerItem(const std::vector<StockNeed>& lines);

// The first item of `needs` (in their order) whose book stock in `branch` is
// below what is needed; nullopt when the stock suffices for all. The
// database's failure when a read failed (the transaction keeps it).
Result<std::optional<StockShortage>> firstStockShortage(db::Transaction& tx,
                                                        std::string_view branch,
                                                        const std::vector<StockNeed>& needs);

// "商品[I001]的库存数量不足！\r\n当前库存：3，需要数量：4"
std::string stockShortageText(const StockShortage& shortage);

}  // namespace host::services
