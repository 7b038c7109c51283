#pragma once
// The layout templates of the grids (sys_t_sheet_master_info, type "2", and
// one row per column of sys_t_sheet_detail_info, masterdetail_flag "0", the
// heading object <column>_t) as the layout set-up writes them.

#include <string>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// One column of a layout template.
struct SheetSetupLine {
    std::string column;   // column_code
    std::string heading;  // head_name
    bool shown = true;    // display_flag "1" / "0"
    long width = 0;       // 0: the grid's own width
    long x = 0;           // horizontal position: the grid shows columns by x
};

// Writes template (sheetname, tempname) with `lines` in their order, in one
// unit of work that replaces the template's columns whole; the failure
// carries the database's reason, everything rolled back.
Status saveSheetSetup(db::Transaction& sqlca, const std::string& sheetname,
                      const std::string& tempname, const std::vector<SheetSetupLine>& lines);

}  // namespace host::services
