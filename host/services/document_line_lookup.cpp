#include "host/services/document_line_lookup.h"

#include "host/value/ascii.h"

namespace host::services {

std::string itemReadFailedText(const std::string& code, const std::string& error) {
    return "读取商品[" + code + "]的资料失败！\r\n\n错误信息:" + error;
}

std::string unknownDocumentItemText(const std::string& code) {
    return "商品[" + code + "]不存在！";
}

namespace {

// What a document line adds to the shared walk.
class DocumentLineRules : public ItemLineRules {
  public:
    DocumentLineRules(db::Transaction& tx, ItemCodeKind typedInto, const std::string& branch)
        : tx_(tx), typedInto_(typedInto), branch_(branch) {}

    std::optional<ItemInfo> found;

    // The line's reader follows bar codes itself (any flag).
    [[nodiscard]] bool barcodeRoads() const override { return false; }
    // Not reached: a code several items carry is chosen before the walk,
    // which then meets codes of one item only.
    ItemChoice customCodeChoice(const std::string& subno) override {
        return {"", customCodeList(subno), "item_no", "item_no", ""};
    }
    std::optional<std::string> unknownItemText(bool /*customCode*/,
                                               const std::string& code) override {
        return unknownDocumentItemText(code);
    }
    bool refuses(const std::string& /*itemNo*/, const std::string& /*typed*/,
                 ItemRoad /*road*/) override {
        return false;
    }
    Result<bool> take(const std::string& code) override {
        Result<std::optional<ItemInfo>> item = ItemLookup(tx_).find(code, typedInto_, branch_);
        if (!item) return item.status();
        found = std::move(*item);
        return found.has_value();
    }
    Status readFailed(const std::string& code, const Status& why) override {
        return Status::failure(itemReadFailedText(code, why.message()), why.dbCode());
    }

  private:
    db::Transaction& tx_;
    ItemCodeKind typedInto_;
    const std::string& branch_;
};

}  // namespace

Result<std::optional<ItemInfo>> DocumentLineLookup::find(const std::string& typed,
                                                         ItemCodeKind typedInto) {
    const std::string code = trimBlanks(typed);
    if (code.empty()) return std::optional<ItemInfo>();
    // A code several items share: the operator picks one of them.
    const Result<ItemLookup::Named> named = ItemLookup(tx_).named(code, typedInto);
    if (!named) {
        return Status::failure(itemReadFailedText(code, named.message()), named.status().dbCode());
    }
    if (named->items.size() > 1) return chosen(code, named->road);
    DocumentLineRules rules(tx_, typedInto, branch_);
    // Whichever column was typed into, the code goes to the line's reader,
    // which knows the order of the codes for that column.
    const Result<WalkEnd> end = ItemCodeLookup(tx_, port_, rules).byItemCode(code);
    if (!end) return end.status();
    if (*end != WalkEnd::Found) return std::optional<ItemInfo>();
    return std::move(rules.found);
}

LineItemAnswer DocumentLineLookup::cell(const std::string& column, const std::string& typed,
                                        ItemInfo& item) {
    const std::string name = asciiLower(column);
    ItemCodeKind kind = ItemCodeKind::ItemNo;
    if (name == "item_subno") {
        kind = ItemCodeKind::SubNo;
    } else if (name != "item_no") {
        return LineItemAnswer::NotItemColumn;
    }
    Result<std::optional<ItemInfo>> found = find(typed, kind);
    if (!found) {
        port_.tell(found.message(), Tone::StopSign);
        return LineItemAnswer::NoItem;
    }
    if (!*found) return LineItemAnswer::NoItem;
    item = std::move(**found);
    return LineItemAnswer::Found;
}

Result<std::optional<ItemInfo>> DocumentLineLookup::chosen(const std::string& code,
                                                           ItemLookup::Road road) {
    const std::string item =
        port_.choose(road == ItemLookup::Road::CustomCode ? customCodeStockChoice(code, branch_)
                                                          : barcodeItemsChoice(code));
    if (item.empty()) return std::optional<ItemInfo>();  // none chosen
    Result<std::optional<ItemInfo>> found = ItemLookup(tx_).byCode(item, branch_);
    if (!found)
        return Status::failure(itemReadFailedText(item, found.message()), found.status().dbCode());
    // The item went missing since the list was read: said, the line takes none.
    if (!*found) return Status::failure(unknownDocumentItemText(item));
    return found;
}

}  // namespace host::services
