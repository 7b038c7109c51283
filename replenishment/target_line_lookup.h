#pragma once
// The item lookup of a stock target line, window-free: the walk every kind
// of line shares (host/services/item_code_lookup.h) without its bar-code
// roads. A typed item code is the item's code; a custom code of one item
// names it, of several lets the operator choose ("通用选择"); an unknown code
// offers the host's new-item entry ("不存在商品(<code>)是否增加"). A custom
// code whose item the line's warehouse already has on another line is
// refused. A read that failed is said, and the line gets no item.

#include <optional>
#include <string>

#include "host/services/item_code_lookup.h"
#include "replenishment/item_answer.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

// The five item fields the lookup returns (null fields as "").
struct TargetItem {
    std::string item_no;
    std::string item_subno;
    std::string item_name;
    std::string unit_no;
    std::string item_size;
};

// What the lookup asks of the window: the port of every item lookup, and the
// window's lines.
class TargetLinePort : public host::services::ItemLookupPort {
  public:
    // Another line than `row` with row `row`'s warehouse and item `itemNo`;
    // 0 when there is none (or `row` is no line).
    [[nodiscard]] virtual long repeatedItem(long row, const std::string& itemNo) const = 0;
};

class TargetLineLookup : private ReplenishmentLineRules {
  public:
    TargetLineLookup(host::db::Transaction& tx, TargetLinePort& port) : tx_(tx), port_(port) {}

    // What was typed into `column` of line `row` ("item_no" or "item_subno",
    // any case, blanks around) as an item.
    LookedUp<TargetItem> lookup(long row, const std::string& column, const std::string& text);

  private:
    [[nodiscard]] bool barcodeRoads() const override { return false; }
    host::services::ItemChoice customCodeChoice(const std::string& subno) override;
    std::string newItemQuestion(bool customCode, const std::string& code) override;
    bool refuses(const std::string& itemNo, const std::string& typed,
                 host::services::ItemRoad road) override;
    host::Result<bool> take(const std::string& itemNo) override;

    host::db::Transaction& tx_;
    TargetLinePort& port_;
    long row_ = 0;
    std::optional<TargetItem> item_;
};

}  // namespace replenishment
