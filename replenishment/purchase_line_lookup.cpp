#include "replenishment/purchase_line_lookup.h"

#include <set>

#include "host/db/busy.h"
#include "host/services/item_codes.h"
#include "replenishment/choice_lists.h"

namespace replenishment {
namespace {

using Answer = LookedUp<PurchaseItem>;

const std::string kReadFailed = "读取商品资料失败：\n\n";

// "读取商品资料失败：" with the database's text of the read that failed.
host::Status readFailure(const host::Status& failed) {
    return host::db::databaseFailure(failed, {}, kReadFailed);
}

}  // namespace

bool PurchaseLineLookup::refuseDuplicate(long row, const std::string& code, bool typedItemCode) {
    const long n = port_.duplicateRow(row, code);
    if (n == 0) return false;
    port_.tell(
        typedItemCode
            ? "编码为" + code + "的商品已存在,不用再输入!\n与第 " + std::to_string(n) + " 行重复"
            : "编码为 " + code + " 的商品已存在,不用再输入!\n与第 " + std::to_string(n) + " 行重复",
        host::ui::Icon::Information);
    return true;
}

std::string PurchaseLineLookup::chooseSharedBarcodeItem(const std::string& code) {
    // A count that cannot be read is said, and nothing is looked up.
    const host::Result<int64_t> shared = host::services::ItemCodes(tx_).sharedBarcodeCount(code);
    if (!shared) {
        port_.tell(readFailure(shared.status()).message(), host::ui::Icon::StopSign);
        return "";
    }
    if (*shared <= 0) return code;
    return port_.choose("选择一码多品", sharedBarcodeChoice(code), "bi_t_item_info_item_no",
                        "bi_t_item_multi_barcode_item_barcode_t.text='同一条码'");
}

Answer PurchaseLineLookup::byItemCode(long row, std::string code) {
    Answer refused{ItemAnswer::Refused};
    // The second bar codes already followed: a code met again ends the chain
    // as not found.
    std::set<std::string> followed;
    for (;;) {
        code = chooseSharedBarcodeItem(code);
        if (code.empty()) return refused;
        if (refuseDuplicate(row, code, true)) return refused;
        const host::Result<std::optional<PurchaseItem>> read = readPurchaseItem(tx_, branch_, code);
        if (!read) {
            port_.tell(readFailure(read.status()).message(), host::ui::Icon::StopSign);
            return refused;
        }
        if (*read) return Answer{ItemAnswer::Found, **read};
        const host::Result<std::optional<std::string>> secondRead =
            host::services::ItemCodes(tx_).secondBarcodeItem(code);
        // A second bar code that cannot be read is said, never taken for
        // none (which would offer a new item).
        if (!secondRead) {
            port_.tell(readFailure(secondRead.status()).message(), host::ui::Icon::StopSign);
            return refused;
        }
        const std::string second = secondRead->value_or(std::string());
        // A second bar code leads to its item.
        if (!second.empty() && followed.insert(code).second && !followed.count(second)) {
            code = second;
            continue;
        }
        if (!port_.offerNewItem("不存在商品[编码为:" + code + "], 是否增加?", code)) return refused;
    }
}

Answer PurchaseLineLookup::bySubno(long row, const std::string& subno) {
    Answer refused{ItemAnswer::Refused};
    for (;;) {
        const host::Result<int64_t> count = host::services::ItemCodes(tx_).subnoCount(subno);
        if (!count) {
            port_.tell(readFailure(count.status()).message(), host::ui::Icon::StopSign);
            return refused;
        }
        if (*count == 0) {
            if (!port_.offerNewItem("不存在商品[自定义码为:" + subno + "], 是否增加?", subno))
                return refused;
            continue;
        }
        std::string code;
        if (*count > 1) {
            code = port_.choose("相同简码的商品信息", subnoChoiceWithStock(chooser_, subno),
                                "bi_t_item_info_item_no", "stock_qty1_t.text='库存'");
            if (code.empty()) return refused;
        } else {
            const host::Result<std::optional<std::string>> first =
                host::services::ItemCodes(tx_).firstOfSubno(subno);
            if (!first) {
                port_.tell(readFailure(first.status()).message(), host::ui::Icon::StopSign);
                return refused;
            }
            code = first->value_or(std::string());
        }
        if (refuseDuplicate(row, code, false)) return refused;
        const host::Result<std::optional<PurchaseItem>> read = readPurchaseItem(tx_, branch_, code);
        if (!read || !*read) {
            // An item that went missing since the count reads as a failed read
            // (without a text of its own).
            port_.tell(readFailure(read ? host::Status::failure("") : read.status()).message(),
                       host::ui::Icon::StopSign);
            return refused;
        }
        return Answer{ItemAnswer::Found, **read};
    }
}

}  // namespace replenishment
