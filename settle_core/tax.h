#pragma once
// The tax rates of a settlement: a rate field holds a percent figure ("17"
// or "17%"), the valuation divides by the factor 1 + rate.
//
// A rate and a factor keep the places their percent figure was written with
// (17 gives 0.17 and 1.17, 17.5 gives 0.175 and 1.175), not a quotient's
// eighteen: the exact figures divided by them keep small terms.

#include <string_view>

#include "settle_core/num.h"

namespace settle {

// The most places a rate keeps (a percent figure of more places is rounded
// to them).
inline constexpr int kRateScale = host::Decimal::kMaxScale;

// The rate of a percent text ("17" and "17%" give 0.17, blanks allowed);
// null when the text is no number.
Num rateFromPercent(std::string_view percentText);
// The rate of a percent figure (17 gives 0.17), exact to kRateScale places.
Num rateFromPercent(const host::Decimal& percent);

// The factor a rate gives: 1 + rate for a rate from 0 up to but not
// including 1; 1.17 for any other rate and for none. Its own places only.
host::Decimal taxFactor(const Num& rate);

}  // namespace settle
