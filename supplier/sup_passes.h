#pragma once
// The eight collection passes of a supplier settlement (`f_settle_pi`,
// `f_settle_in`, `f_settle_pos`, `f_settle_sm`, `f_settle_sale`,
// `f_settle_rtn`, `f_settle_check`, `f_settle_deploy`): each adds one source
// row to the result row of its warehouse and item, found or appended by key.

#include "supplier/sup_options.h"
#include "supplier/sup_result.h"
#include "supplier/sup_sources.h"

namespace supplier {

// Adds one movement of `source` to `result`. Rows that `cbx_pi` leaves out
// change nothing.
void applyMovement(Source source, const Movement& m, const SupOptions& options, SupResult& result);

// The sales price of every row as the sales passes leave it: the amount over
// the quantity sold by point of sale and wholesale (0 without a quantity),
// worked out once after those passes (customer returns come after it).
void settleSalePrices(SupResult& result);

// Whether the zero-price rule of `cbx_pi` leaves the movement out.
bool skippedByZeroPrice(Source source, const Movement& m, const SupOptions& options);

// The progress text of a pass.
const char* passLabel(Source source);

}  // namespace supplier
