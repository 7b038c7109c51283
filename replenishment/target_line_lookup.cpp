/*
 * Turns text typed into a stock target line's item code or custom code into one item. It does this
 * by filling the hooks of host::services::ItemCodeLookup: the chooser shown when a custom code is
 * shared, the new-item question, the repeat check and reading the chosen item. lookup() keeps the
 * row for refuses(), and take() leaves the item in item_ for lineAnswer to hand back.
 */
#include "replenishment/target_line_lookup.h"

#include "host/services/item_info.h"
#include "host/value/ascii.h"

namespace replenishment {

LookedUp<TargetItem> TargetLineLookup::lookup(long row, const std::string& column,
                                              const std::string& text) {
    // Empty text, or a column other than the two code columns, gets a default-constructed answer
    // before any read is made.
    if (text.empty()) return {};
    const std::string name = host::asciiLower(host::trimBlanks(column));
    if (name != "item_no" && name != "item_subno") return {};
    // row_ is set before the walk starts because refuses(), called back from the walk, checks
    // repeats against this line.
    row_ = row;
    host::services::ItemCodeLookup walk(tx_, port_, *this);
    return lineAnswer(name == "item_no" ? walk.byItemCode(text) : walk.byCustomCode(text), item_,
                      port_);
}

host::services::ItemChoice TargetLineLookup::customCodeChoice(const std::string& subno) {
    // Several items carry the code: the operator says which one is meant, so
    // that the line shows one item's fields.
    return {"通用选择", host::services::customCodeList(subno), "item_no", "item_name", ""};
}

// The question is the same whether the code came from the item code or the custom code column.
std::string TargetLineLookup::newItemQuestion(bool /*customCode*/, const std::string& code) {
    return "不存在商品(" + code + ")是否增加";
}

bool TargetLineLookup::refuses(const std::string& itemNo, const std::string& typed,
                               host::services::ItemRoad road) {
    // Only the custom-code road is checked for repeats; an item code typed directly is never
    // refused here.
    if (road == host::services::ItemRoad::ItemCode || port_.repeatedItem(row_, itemNo) == 0)
        return false;
    port_.tell("自定义码为[" + typed + "]的商品已存在,不用再输入,谢谢合作",
               host::services::Tone::Information);
    return true;
}

// A failed read passes its status back to the walk, and an unknown code answers false. Only a
// found item replaces item_, mapping the five fields by name.
host::Result<bool> TargetLineLookup::take(const std::string& itemNo) {
    const host::Result<std::optional<host::services::ItemInfo>> found =
        host::services::ItemLookup(tx_).byCode(itemNo);
    if (!found) return found.status();
    if (!*found) return false;
    const host::services::ItemInfo& f = **found;
    item_ = TargetItem{f.item_no, f.item_subno, f.item_name, f.unit_no, f.item_size};
    return true;
}

}  // namespace replenishment
