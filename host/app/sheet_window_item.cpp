#include "host/app/sheet_window.h"

#include <cctype>
#include <optional>
#include <string>

#include "host/dataview/result_grid.h"
#include "host/services/item_info.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

// The lookup as the document sheets call it.
namespace host::app {

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& data,
                                              services::ItemInfo& item) {
    std::string name = column;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    services::ItemCodeKind kind;
    if (name == "item_no") {
        kind = services::ItemCodeKind::ItemNo;
    } else if (name == "item_subno") {
        kind = services::ItemCodeKind::SubNo;
    } else {
        return kNotItemColumn;
    }
    const std::string code = trimBlanks(data);
    if (code.empty()) return kNoItem;
    std::string branch;
    if (dw_1.hasGrid() && dw_1.grid().rowCount() > 0 && dw_1.grid().columnIndex("branch_no") >= 0) {
        branch = services::str2str(dw_1.grid().getItem(1, "branch_no"));
    }
    Result<std::optional<services::ItemInfo>> found =
        services::ItemLookup(sqlca()).find(code, kind, branch);
    if (!found) {
        // A failed read is told as such, never as an item that does not exist.
        messageBox(itemReadFailedText(code, found.message()), ui::Icon::StopSign);
        return kNoItem;
    }
    if (!*found) {
        messageBox("商品[" + code + "]不存在！", ui::Icon::Exclamation);
        return kNoItem;
    }
    item = std::move(**found);
    return kItemFound;
}

std::string itemReadFailedText(const std::string& code, const std::string& error) {
    return "读取商品[" + code + "]的资料失败！\r\n\n错误信息:" + error;
}

}  // namespace host::app
