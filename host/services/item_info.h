#pragma once
// The host's item lookup behind a sheet's wf_item_info: finds the item a code
// typed on a document line names, and hands over its data.
//
// A code typed into the item code column is tried, in this order, as an item
// code (bi_t_item_info.item_no), as a bar code (bi_t_item_multi_barcode) and
// as a custom code (item_subno); typed into the custom code column it is
// tried as a custom code first, then as an item code and a bar code. A bar
// code or custom code shared by several items names the smallest item code.
// The lookup does not judge the item (disabled, supplier): the line rules do,
// on the item found.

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

// What the lookup hands over, in the order of wf_item_info's arguments 3 to 20.
// Prices that the item master holds as null stay empty.
struct ItemInfo {
    std::string item_no;                // 3  item code
    std::string item_subno;             // 4  custom code
    std::string item_name;              // 5
    std::string unit_no;                // 6
    std::string item_size;              // 7
    std::optional<Decimal> item_price;  // 8  a further price: the master's base_price
    std::optional<Decimal> price;       // 9  the line price: the purchase price `price`
    std::optional<Decimal> sale_price;  // 10 retail price
    std::string item_subname;           // 11
    std::string product_area;           // 12
    std::string other1;                 // 13 item remark 1
    std::string other2;                 // 14 item remark 2
    std::string other3;                 // 15 name of the big unit
    std::optional<Decimal> cost_price;  // 16 the warehouse's cost price, else `price`
    std::optional<Decimal> num1;        // 17 small units per big unit (null kept)
    std::optional<Decimal> num2;        // 18
    std::optional<Decimal> vip_price;   // 19
    std::string display_flag;           // 20 "1" in use
};

enum class ItemCodeKind { ItemNo, SubNo };

class ItemLookup {
  public:
    explicit ItemLookup(db::Transaction& sqlca) : sqlca_(sqlca) {}

    // The item `code` names (surrounding blanks ignored); nullopt when none
    // does, the database's failure when a read failed. `branch` (may be
    // empty) chooses the warehouse whose cost price is handed over. A code
    // several items share names the smallest item code (named() tells them).
    Result<std::optional<ItemInfo>> find(std::string_view code, ItemCodeKind typedInto,
                                         std::string_view branch);

    // How `code` (surrounding blanks ignored) is read: as an item code, a bar
    // code (of any flag) and a custom code, in the order of the column typed
    // into (typed as a custom code, the custom code first); the first road
    // that names an item gives every item it names.
    enum class Road { None, ItemCode, Barcode, CustomCode };
    struct Named {
        Road road = Road::None;
        std::vector<std::string> items;  // by item code; several: a shared code
    };
    Result<Named> named(std::string_view code, ItemCodeKind typedInto);

    // The item whose item code is `itemNo` as it stands (no bar code or
    // custom code tried, no blanks trimmed); nullopt when there is none, the
    // database's failure when the read failed. `branch` as for find.
    Result<std::optional<ItemInfo>> byCode(const std::string& itemNo,
                                           std::string_view branch = {}) {
        return load(itemNo, branch);
    }

  private:
    using Found = Result<std::vector<std::string>>;  // the item codes, by code
    Found byItemNo(const std::string& code);
    Found byBarcode(const std::string& code);
    Found bySubNo(const std::string& code);
    Found itemCodes(const char* sql, const std::string& code);
    Result<std::optional<ItemInfo>> load(const std::string& itemNo, std::string_view branch);

    db::Transaction& sqlca_;
};

}  // namespace host::services
