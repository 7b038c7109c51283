/*
 * Checks an outgoing document against book stock. neededPerItem folds the document's lines into
 * one need per item. firstStockShortage reads the branch's stock for all those needs in one
 * BranchStock read and returns the first item whose need exceeds what is held. stockShortageText
 * turns that item into the operator's message.
 */
#include "host/services/stock_shortage.h"

#include <map>
#include <string_view>

#include "host/db/transaction.h"
#include "host/services/branch_stock.h"

namespace host::services {

std::vector<StockNeed> neededPerItem(const std::vector<StockNeed>& lines) {
    std::vector<StockNeed> needs;
    // Each item's place among the needs, in the order first met.
    std::map<std::string_view, size_t> placeOf;
    for (const StockNeed& line : lines) {
        if (line.item.empty()) continue;
        // The map holds views of the items in `lines`, which live through the call. A repeated
        // item only adds its qty to its first entry: I001 3 and I001 1 give one need of I001 4.
        const auto [place, added] = placeOf.try_emplace(line.item, needs.size());
        if (added) {
            needs.push_back(line);
        } else {
            needs[place->second].qty += line.qty;
        }
    }
    return needs;
}

Result<std::optional<StockShortage>> firstStockShortage(db::Transaction& tx,
                                                        std::string_view branch,
                                                        const std::vector<StockNeed>& needs) {
    std::vector<StockKey> keys;
    keys.reserve(needs.size());
    // There is one key per need, in the needs' order, so keys[i] below belongs to needs[i].
    for (const StockNeed& need : needs) keys.emplace_back(std::string(branch), need.item);
    // Every item's stock in one read; a read that failed must never pass for
    // a warehouse without stock.
    const Result<std::map<StockKey, StoredStock>> stock = BranchStock(tx).rows(keys);
    if (!stock) return stock.status();
    for (size_t i = 0; i < needs.size(); ++i) {
        const auto found = stock->find(keys[i]);
        // An item without a stock row counts as holding zero, so any positive need for it is
        // short.
        const Decimal held = found == stock->end() ? Decimal() : found->second.qty;
        // Stock equal to the need suffices; only a need strictly above the held quantity is a
        // shortage.
        if (needs[i].qty > held)
            return std::optional<StockShortage>(StockShortage{needs[i].item, held, needs[i].qty});
    }
    return std::optional<StockShortage>();
}

std::string stockShortageText(const StockShortage& shortage) {
    return "商品[" + shortage.item + "]的库存数量不足！\r\n当前库存：" +
           shortage.stock.normalized().toString() + "，需要数量：" +
           shortage.needed.normalized().toString();
}

}  // namespace host::services
