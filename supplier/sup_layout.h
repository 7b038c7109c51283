#pragma once
// The stored layout templates of the supplier result grid, as the host's
// layout set-up writes them: the template header (sys_t_sheet_master_info,
// type "2") and its lines for the grid (sys_t_sheet_detail_info,
// masterdetail_flag "0"), in the lines' order.

#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace supplier {

// One line of a template: a grid column and its heading.
struct LayoutLine {
    std::string column;    // column_code, blanks trimmed
    host::Value heading;   // head_name: the heading's text (null: left as it is)
    bool visible = true;   // display_flag: "0" hides
    host::Value width;     // as stored (may be null or no number)
    std::string headCode;  // head_code, blanks trimmed: the heading object
    host::Value x;         // the horizontal position as stored (may be null)
};

// True when the template `name` of the sheet `owner` exists.
host::Result<bool> layoutTemplateExists(host::db::Transaction& tx, const std::string& owner,
                                        const std::string& name);

// The grid lines of the template `name` of the sheet `owner`.
host::Result<std::vector<LayoutLine>> layoutTemplate(host::db::Transaction& tx,
                                                     const std::string& owner,
                                                     const std::string& name);

}  // namespace supplier
