#pragma once
// The sharing of an item's warehouse sales among the suppliers that
// delivered it: the other suppliers' receipts, the number of
// sharing suppliers and the warehouse's sales written into each result row,
// then the row's sales replaced by its share (sup_allot).

#include "settle_core/run_port.h"
#include "supplier/sup_allot.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

// Shares the sales of every row of `result`.
void shareSales(const RunData& data, Allotter& allotter, SupResult& result,
                settle::RunPort* port = nullptr);

}  // namespace supplier
