#pragma once
// What the count line's item lookup (item_check.h) reads of the item master
// and its bar codes, and the statements of the pick lists it offers (the
// host's choice dialog runs them). Window-free: a failed read is the
// database's failure, never taken for "no row". Every operator value reaches
// a read, and a pick list's statement, as a bound parameter.

#include <optional>
#include <string>

#include "host/services/choice_rows.h"
#include "host/value/status.h"
#include "stockcheck/check_item.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// The items a custom code or a name matches: how many, and the one when
// exactly one does (its book stock 0, its purchase price the master's).
struct ItemMatches {
    long count = 0;
    CheckItem only;
};

class CountItemReads {
  public:
    explicit CountItemReads(host::db::Transaction& tx) : tx_(tx) {}

    // Whether `code` is a bar code several items share (bar_flag "2").
    host::Result<bool> isSharedBarcode(const std::string& code);

    // The item whose second bar code (bar_flag "1") `code` is; nullopt when
    // it is none.
    host::Result<std::optional<std::string>> secondBarcodeOwner(const std::string& code);

    // The item master row of `itemNo` (stock_qty 0, a null price 0); nullopt
    // when there is no such item.
    host::Result<std::optional<CheckItem>> master(const std::string& itemNo);

    // The items whose custom code is `text` (byName false), or whose name or
    // mnemonic contains it ("_" and "%" typed are characters of the text).
    host::Result<ItemMatches> matching(bool byName, const std::string& text);

    // The pick list of a shared bar code: every item carrying it (bar_flag
    // "2") and the item whose own code it is, its code in the bar-code
    // column.
    static host::services::ChoiceQuery sharedBarcodeList(const std::string& code);

    // The pick list of a custom code or a name: the items `matching` counts,
    // with their stock in `branch` (0 where the warehouse has no row).
    static host::services::ChoiceQuery matchList(bool byName, const std::string& text,
                                                 const std::string& branch);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
