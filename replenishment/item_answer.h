#pragma once
// What a grid line's item lookup came to. The lookups of the replenishment
// windows answer with it; only the grid's item-changed event turns it into
// the number it must return.

#include <optional>
#include <string>

#include "host/db/busy.h"
#include "host/services/item_code_lookup.h"

namespace replenishment {

enum class ItemAnswer {
    Found,        // the item was found: the line takes its fields
    Refused,      // no item (the operator was told or chose none): the line's item is emptied
    NothingToDo,  // not an item column, or nothing typed
};

// A lookup's answer and, when it is Found, the item.
template <class Item>
struct LookedUp {
    ItemAnswer answer = ItemAnswer::NothingToDo;
    Item item{};
};

// The rules the replenishment lines share: a read that failed is
// "读取商品资料失败：" with the database's text.
class ReplenishmentLineRules : public host::services::ItemLineRules {
  public:
    host::Status readFailed(const std::string& /*code*/, const host::Status& why) final {
        return host::db::databaseFailure(why, {}, "读取商品资料失败：\n\n");
    }
};

// The end of an item lookup's walk as a line's answer, `taken` the item the
// line's rules read: a failure is said through `port` (a stop sign) and the
// line gets no item.
template <class Item>
LookedUp<Item> lineAnswer(const host::Result<host::services::WalkEnd>& end,
                          const std::optional<Item>& taken, host::services::ItemLookupPort& port) {
    if (!end) {
        port.tell(end.message(), host::services::Tone::StopSign);
        return {ItemAnswer::Refused};
    }
    if (*end != host::services::WalkEnd::Found || !taken) return {ItemAnswer::Refused};
    return {ItemAnswer::Found, *taken};
}

}  // namespace replenishment
