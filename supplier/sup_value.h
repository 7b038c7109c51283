#pragma once
// The valuation of a supplier's result rows: purchase and
// average purchase price, average sale price, opening and closing quantity
// and amount, sale cost and gross profit with and without tax.
//
// The average purchase price is kept as the quotient it is (an amount over a
// quantity) and every figure that uses it is worked out whole and rounded
// once, to the four places stored: 30000 / 14000 x 2000 is 4285.7143.

#include "settle_core/run_port.h"
#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

// Values every row of `result` (the tax factor is settle_core/tax.h's).
void valueResult(const settle::Period& period, const RunData& data, SupResult& result,
                 settle::RunPort* port = nullptr);

}  // namespace supplier
