/*
 * Looks up the item of a manual purchase line, by item code or by custom code, through the host's
 * ItemCodeLookup. This class serves as the lookup's rules: refuses rejects an item another line
 * already holds, and take reads the item in the line's warehouse. lineAnswer then turns the walk's
 * end and item_ into the line's answer.
 */
#include "replenishment/purchase_line_lookup.h"

#include "host/services/item_choice_lists.h"

namespace replenishment {
namespace {

using Answer = LookedUp<PurchaseItem>;
using host::services::ItemChoice;

}  // namespace

Answer PurchaseLineLookup::byItemCode(long row, const std::string& code) {
    // row_ must be set before the walk, because refuses reads it.
    row_ = row;
    return lineAnswer(host::services::ItemCodeLookup(tx_, port_, *this).byItemCode(code), item_,
                      port_);
}

Answer PurchaseLineLookup::bySubno(long row, const std::string& subno) {
    row_ = row;
    return lineAnswer(host::services::ItemCodeLookup(tx_, port_, *this).byCustomCode(subno), item_,
                      port_);
}

ItemChoice PurchaseLineLookup::customCodeChoice(const std::string& subno) {
    return host::services::customCodeStockChoice(subno, chooser_);
}

bool PurchaseLineLookup::refuses(const std::string& itemNo, const std::string& /*typed*/,
                                 host::services::ItemRoad road) {
    // 0 means no other line holds the item. Otherwise n is the line named in the message.
    const long n = port_.duplicateRow(row_, itemNo);
    if (n == 0) return false;
    port_.tell(
        road == host::services::ItemRoad::ItemCode
            ? "编码为" + itemNo + "的商品已存在,不用再输入!\n与第 " + std::to_string(n) + " 行重复"
            : "编码为 " + itemNo + " 的商品已存在,不用再输入!\n与第 " + std::to_string(n) +
                  " 行重复",
        host::services::Tone::Information);
    return true;
}

host::Result<bool> PurchaseLineLookup::take(const std::string& itemNo) {
    host::Result<std::optional<PurchaseItem>> read = readPurchaseItem(tx_, branch_, itemNo);
    if (!read) return read.status();
    // A read that finds nothing leaves item_ empty, and take answers false.
    item_ = std::move(*read);
    return item_.has_value();
}

}  // namespace replenishment
