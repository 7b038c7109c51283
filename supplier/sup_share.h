#pragma once
// The sharing of an item's warehouse sales among the suppliers that
// delivered it (`f_osup_fp`): the collection of the other suppliers'
// receipts, the receipt layers and the warehouse's sales into the result row,
// then the allocation by the chosen principle.

#include "supplier/sup_options.h"
#include "supplier/sup_progress.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

// Shares the sales of every row of `result`. Always 1.
int f_osup_fp(const SupOptions& options, const RunData& data, SupResult& result,
              SupProgress* progress = nullptr);

// The k-th of n parts of `total` (0-based) when it is cut by cumulative
// weights: the parts are rounded to four places and add up to `total`
// exactly. `before` is the weight of the parts before, `weight` this part's,
// `all` the sum of every weight.
Num cumulativeShare(const Num& total, const Num& before, const Num& weight, const Num& all);

}  // namespace supplier
