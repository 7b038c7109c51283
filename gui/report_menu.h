#pragma once
// The reports as the operator looks for them: grouped by the work they
// report on (stock documents, stock counts, settlements, suppliers, stock
// and replenishment), each group in the order an operator reads it (the
// ledger before its summaries, daily before period figures). Reports not
// named here come last, under 其他报表, by name.

#include <string>
#include <vector>

#include "host/dataview/report_query.h"

namespace gui {

struct ReportGroup {
    std::string title;  // "库存单据报表"
    std::vector<host::dataview::ReportChoice> reports;
};

// `choices` grouped and ordered; empty groups are left out.
std::vector<ReportGroup> groupReports(const std::vector<host::dataview::ReportChoice>& choices);

}  // namespace gui
