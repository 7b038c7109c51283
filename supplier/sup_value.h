#pragma once
// The valuation of a supplier's result rows (`f_settle_jxc`): purchase and
// average purchase price, average sale price, opening and closing quantity
// and amount, sale cost and gross profit with and without tax.
//
// The average purchase price is kept as the quotient it is (an amount over a
// quantity) and every figure that uses it is worked out whole and rounded
// once, to the four places stored: 30000 / 14000 x 2000 is 4285.7143.

#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_progress.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

// 1 + the tax rate for a rate from 0 up to (not including) 1; 1.17 for any
// other rate or none.
host::Decimal taxFactor(const Num& rate);

// Values every row of `result`. Always 1.
int f_settle_jxc(const SupPeriod& period, const RunData& data, SupResult& result,
                 SupProgress* progress = nullptr);

}  // namespace supplier
