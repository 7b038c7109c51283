#pragma once
// The tax rates of a settlement: a rate field holds a percent figure ("17"
// or "17%"), the valuation divides by the factor 1 + rate.

#include <string_view>

#include "settle_core/num.h"

namespace settle {

// The places a rate keeps once the percent figure is divided by 100.
inline constexpr int kRateScale = host::Decimal::kDivisionScale;

// The rate of a percent text ("17" and "17%" give 0.17, blanks allowed);
// null when the text is no number.
Num rateFromPercent(std::string_view percentText);
// The rate of a percent figure (17 gives 0.17).
Num rateFromPercent(const host::Decimal& percent);

// The factor a rate gives: 1 + rate for a rate from 0 up to but not
// including 1; 1.17 for any other rate and for none.
host::Decimal taxFactor(const Num& rate);

}  // namespace settle
