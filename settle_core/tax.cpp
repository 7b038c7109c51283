/*
 * Turns a rate field's percent figure into a rate, and a rate into the factor the valuation
 * divides by. A missing or out-of-range rate falls back to 1.17.
 */
#include "settle_core/tax.h"

#include "host/value/ascii.h"

namespace settle {

Num rateFromPercent(std::string_view percentText) {
    std::string t = host::trimBlanks(percentText);
    // A trailing '%' is cut and the blanks before it are trimmed again, so " 17 % " parses as 17.
    if (!t.empty() && t.back() == '%') t = host::trimBlanks(t.substr(0, t.size() - 1));
    auto d = host::Decimal::parse(t);
    if (!d) return std::nullopt;
    return rateFromPercent(*d);
}

Num rateFromPercent(const host::Decimal& percent) {
    // A hundredth moves the point two places: exact while the places fit.
    const auto rate = host::Decimal::divide(percent, host::Decimal(100), kRateScale);
    if (!rate) return std::nullopt;
    // Normalizing drops the trailing zeros of the kRateScale quotient, so the rate keeps only the
    // places it needs.
    return rate->normalized();
}

host::Decimal taxFactor(const Num& rate) {
    static const host::Decimal kDefault = *host::Decimal::parse("1.17");
    if (rate && rate->sign() >= 0 && *rate < host::Decimal(1))
        return (host::Decimal(1) + *rate).normalized();
    return kDefault;
}

}  // namespace settle
