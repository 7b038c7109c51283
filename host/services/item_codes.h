#pragma once
// What the item master (bi_t_item_info, bi_t_item_multi_barcode) says about
// one item or one code, beyond the full lookup of item_info.h: whether an
// item is in use and who supplies it, and which items a custom code or a bar
// code names. A failed read is the database's failure, never taken for "no
// such item".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

class ItemCodes {
  public:
    explicit ItemCodes(db::Transaction& tx) : tx_(tx) {}

    // The item's display_flag ("1" in use); nullopt when the item is not on
    // file or its flag is null.
    Result<std::optional<std::string>> displayFlag(std::string_view item);
    // Whether the master names `supplier` as the item's supplier.
    Result<bool> suppliedBy(std::string_view item, std::string_view supplier);
    // How many items carry custom code `subno`.
    Result<int64_t> subnoCount(std::string_view subno);
    // The smallest item code carrying custom code `subno`; nullopt for none.
    Result<std::optional<std::string>> firstOfSubno(std::string_view subno);
    // The items carrying custom code `subno`: how many, and the smallest item
    // code among them (nullopt for none), read in one statement.
    struct CustomCodeItems {
        int64_t count = 0;
        std::optional<std::string> first;
    };
    Result<CustomCodeItems> customCodeItems(std::string_view subno);
    // How many items share bar code `barcode` (bar codes flagged "2").
    Result<int64_t> sharedBarcodeCount(std::string_view barcode);
    // The smallest item whose second bar code (flagged "1") is `barcode`;
    // nullopt for none.
    Result<std::optional<std::string>> secondBarcodeItem(std::string_view barcode);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
