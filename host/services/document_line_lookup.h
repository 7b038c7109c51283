#pragma once
// The item of a document line, found from the code typed into its item code
// or custom code column through the item lookup every kind of line shares
// (item_code_lookup.h), with the document line's own rules:
//
//   - the code is read by the document line's reader (ItemLookup, item_info.h):
//     typed as an item code it is tried as an item code, a bar code of any
//     flag and a custom code; typed as a custom code, as a custom code first;
//     a code several items share (a bar code of any flag, a custom code)
//     opens the choice dialog over those items, as the count and purchase
//     lines do ("选择一码多品"; a custom code's list "相同简码的商品信息"
//     with the stock of the line's warehouse), and the item chosen fills the
//     line; none chosen leaves it without an item, nothing said;
//   - a code no item has is told ("商品[<code>]不存在！") and never offered as
//     a new item;
//   - a read that failed is "读取商品[<code>]的资料失败！" with the database's
//     reason, never taken for a code no item has;
//   - no repeated-item rule: the item rules of a document line (disabled,
//     another supplier's) judge the item found, after the lookup.

#include <optional>
#include <string>

#include "host/services/item_code_lookup.h"
#include "host/services/item_info.h"

namespace host::services {

// "读取商品[<code>]的资料失败！\r\n\n错误信息:<error>"
std::string itemReadFailedText(const std::string& code, const std::string& error);
// "商品[<code>]不存在！"
std::string unknownDocumentItemText(const std::string& code);

// What the lookup of a document line's cell answers.
enum class LineItemAnswer {
    Found,          // the item is handed over
    NoItem,         // the code names no usable item, or its read failed (told)
    NotItemColumn,  // the column is no item column: nothing to do
};

class DocumentLineLookup {
  public:
    // `branch` (may be empty) is the warehouse whose cost price the item
    // found carries.
    DocumentLineLookup(db::Transaction& tx, ItemLookupPort& port, std::string branch)
        : tx_(tx), port_(port), branch_(std::move(branch)) {}

    // The item `typed` names, typed into the item code column (`typedInto`
    // ItemNo) or the custom code column (SubNo); surrounding blanks are
    // ignored. nullopt when it names none (told, except for an empty code)
    // or the operator picked none of the items it names;
    // the failure, in the line's words, when a read failed (the caller tells
    // it).
    Result<std::optional<ItemInfo>> find(const std::string& typed, ItemCodeKind typedInto);

    // The item of the code `typed` into line column `column`: item_no and
    // item_subno (any letter case) are the item columns, every other column
    // is NotItemColumn. Found fills `item`; a read that failed is told
    // through the port (StopSign) and is NoItem, never a code no item has.
    LineItemAnswer cell(const std::string& column, const std::string& typed, ItemInfo& item);

  private:
    // The item the operator picks among those `code` names on `road`.
    Result<std::optional<ItemInfo>> chosen(const std::string& code, ItemLookup::Road road);

    db::Transaction& tx_;
    ItemLookupPort& port_;
    std::string branch_;
};

}  // namespace host::services
