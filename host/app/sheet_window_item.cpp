/*
 * Answers a document line's item lookup for the sheet windows: it runs DocumentLineLookup with the
 * header's warehouse and maps its three answers onto the window's string codes.
 */
#include "host/app/sheet_window.h"

#include <string>

#include "host/app/item_lookup_dialogs.h"
#include "host/dataview/result_grid.h"
#include "host/services/document_line_lookup.h"
#include "host/services/text_helpers.h"

// The lookup as the document sheets call it.
namespace host::app {

std::string pub_w_sheetno_input::wf_item_info(const std::string& column, const std::string& data,
                                              services::ItemInfo& item) {
    // The warehouse stays empty when the header grid is missing, has no row or has no branch_no
    // column; the lookup then gets an empty warehouse.
    std::string branch;
    if (dw_1.hasGrid() && dw_1.grid().rowCount() > 0 && dw_1.grid().columnIndex("branch_no") >= 0) {
        branch = services::str2str(dw_1.grid().getItem(1, "branch_no"));
    }
    WindowLookupPort port(*this, host());
    switch (services::DocumentLineLookup(sqlca(), port, branch).cell(column, data, item)) {
        case services::LineItemAnswer::Found:
            return kItemFound;
        case services::LineItemAnswer::NoItem:
            return kNoItem;
        case services::LineItemAnswer::NotItemColumn:
            break;
    }
    return kNotItemColumn;
}

}  // namespace host::app
