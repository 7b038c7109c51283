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

    // The line's reader follows bar codes itself (any flag, the smallest item).
    [[nodiscard]] bool barcodeRoads() const override { return false; }
    // Not reached: the line's reader names the smallest item of a custom
    // code several items carry, and the walk never asks the operator.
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
    DocumentLineRules rules(tx_, typedInto, branch_);
    // Whichever column was typed into, the code goes to the line's reader,
    // which knows the order of the codes for that column.
    const Result<WalkEnd> end = ItemCodeLookup(tx_, port_, rules).byItemCode(code);
    if (!end) return end.status();
    if (*end != WalkEnd::Found) return std::optional<ItemInfo>();
    return std::move(rules.found);
}

}  // namespace host::services
