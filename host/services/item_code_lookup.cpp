// The walk of a typed item code or custom code to one item: the bar-code
// roads, the pick lists, the offer to create an unknown item, each kind of
// line adding its own rules.

#include "host/services/item_code_lookup.h"

#include <algorithm>

#include "host/services/item_codes.h"

namespace host::services {

std::string ItemLineRules::newItemQuestion(bool customCode, const std::string& code) {
    return customCode ? "不存在商品[自定义码为:" + code + "], 是否增加?"
                      : "不存在商品[编码为:" + code + "], 是否增加?";
}

Result<WalkEnd> ItemCodeLookup::byItemCode(const std::string& typed) {
    std::string code = typed;
    // The codes already followed as second bar codes, so that a cycle of them
    // ends.
    std::vector<std::string> followed;
    // The new-item entry may be opened again and again; each round is one
    // pass, never a deeper call.
    for (;;) {
        if (std::optional<Result<WalkEnd>> end = itemCodePass(code, followed)) return *end;
        rules_.again();
    }
}

std::optional<Result<WalkEnd>> ItemCodeLookup::itemCodePass(std::string& code,
                                                            std::vector<std::string>& followed) {
    const std::string walked = code;
    std::string item = code;
    if (rules_.barcodeRoads()) {
        // One bar code for several items: the operator picks the item.
        const Result<int64_t> shared = ItemCodes(tx_).sharedBarcodeCount(code);
        if (!shared) return Result<WalkEnd>(rules_.readFailed(code, shared.status()));
        if (*shared > 0) {
            item = port_.choose(sharedBarcodeChoice(code));
            if (item.empty()) return Result<WalkEnd>(WalkEnd::NoItem);
        }
    }
    if (rules_.refuses(item, walked, ItemRoad::ItemCode)) return Result<WalkEnd>(WalkEnd::NoItem);
    const Result<bool> taken = rules_.take(item);
    if (!taken) return Result<WalkEnd>(rules_.readFailed(item, taken.status()));
    if (*taken) return Result<WalkEnd>(WalkEnd::Found);

    if (rules_.barcodeRoads()) {
        // A second bar code of one item: the walk again with that item's code.
        // One that cannot be read is a failure, never taken for none (which
        // would offer a new item).
        const Result<std::optional<std::string>> owner = ItemCodes(tx_).secondBarcodeItem(item);
        if (!owner) return Result<WalkEnd>(rules_.readFailed(item, owner.status()));
        if (*owner && !(*owner)->empty()) {
            followed.push_back(item);
            if (std::find(followed.begin(), followed.end(), **owner) == followed.end()) {
                code = **owner;
                return std::nullopt;
            }
            if (std::optional<Status> refusal = rules_.barcodeCycle(followed.front()))
                return Result<WalkEnd>(std::move(*refusal));
        }
    }
    if (!port_.offerNewItem(rules_.newItemQuestion(false, item), item))
        return Result<WalkEnd>(WalkEnd::NoItem);
    code = item;
    return std::nullopt;
}

Result<WalkEnd> ItemCodeLookup::byCustomCode(const std::string& typed) {
    for (;;) {
        ItemRoad road = ItemRoad::CustomCodeOne;
        const Result<std::optional<std::string>> code = ofCustomCode(typed, road);
        if (!code) return code.status();
        if (!*code) {
            if (!port_.offerNewItem(rules_.newItemQuestion(true, typed), typed))
                return WalkEnd::NoItem;
            rules_.again();
            continue;
        }
        const std::string& item = **code;
        if (item.empty()) return WalkEnd::NoItem;  // none chosen
        if (rules_.refuses(item, typed, road)) return WalkEnd::NoItem;
        const Result<bool> taken = rules_.take(item);
        if (!taken) return rules_.readFailed(item, taken.status());
        // The item went missing since its custom code was read: the line goes
        // on no item, and the operator is told.
        if (!*taken) return rules_.readFailed(item, Status::failure(""));
        return WalkEnd::Found;
    }
}

Result<std::optional<std::string>> ItemCodeLookup::ofCustomCode(const std::string& subno,
                                                                ItemRoad& road) {
    // How many items carry the code, and the first of them, in one read.
    const Result<ItemCodes::CustomCodeItems> items = ItemCodes(tx_).customCodeItems(subno);
    if (!items) return rules_.readFailed(subno, items.status());
    if (items->count <= 0) return std::optional<std::string>();
    if (items->count > 1) {
        road = ItemRoad::CustomCodeChosen;
        return std::optional<std::string>(port_.choose(rules_.customCodeChoice(subno)));
    }
    road = ItemRoad::CustomCodeOne;
    if (!items->first) return rules_.readFailed(subno, Status::failure(""));
    return items->first;
}

}  // namespace host::services
