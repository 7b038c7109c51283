#include "host/app/sheet_window.h"

#include <optional>
#include <string>

#include "host/app/item_lookup_dialogs.h"
#include "host/dataview/result_grid.h"
#include "host/services/document_line_lookup.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

// The lookup as the document sheets call it.
namespace host::app {

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& data,
                                              services::ItemInfo& item) {
    const std::string name = asciiLower(column);
    services::ItemCodeKind kind;
    if (name == "item_no") {
        kind = services::ItemCodeKind::ItemNo;
    } else if (name == "item_subno") {
        kind = services::ItemCodeKind::SubNo;
    } else {
        return kNotItemColumn;
    }
    std::string branch;
    if (dw_1.hasGrid() && dw_1.grid().rowCount() > 0 && dw_1.grid().columnIndex("branch_no") >= 0) {
        branch = services::str2str(dw_1.grid().getItem(1, "branch_no"));
    }
    WindowLookupPort port(*this, host());
    Result<std::optional<services::ItemInfo>> found =
        services::DocumentLineLookup(sqlca(), port, branch).find(data, kind);
    if (!found) {
        // A failed read is told as such, never as an item that does not exist.
        messageBox(found.message(), ui::Icon::StopSign);
        return kNoItem;
    }
    if (!*found) return kNoItem;
    item = std::move(**found);
    return kItemFound;
}

}  // namespace host::app
