#pragma once
// The valuation options shared by the daily and the period settlement: cost
// basis, whether purchase prices include tax, and the input and output tax
// rates; kept in the ini file's "app_env" section between runs.

#include <optional>
#include <string>

#include "host/value/decimal.h"

namespace host::ui {
class IniFile;
}

namespace settlement {

struct SettleOptions {
    bool rb_item = false;         // cost is the item's purchase price (else rb_cost)
    bool cbx_in_tax = true;       // purchase prices include input tax
    std::string em_intax = "17";  // the rate fields' texts, percent figures
    std::string em_saletax = "17";

    // The rate as a fraction ("17" gives 0.17); nullopt when the text is no number.
    static std::optional<host::Decimal> rateValue(const std::string& percentText);
};

// The factor a rate gives: 1 + rate for a rate from 0 up to but not including
// 1; 1.17 for any other rate and for an unreadable one.
host::Decimal taxFactor(const std::optional<host::Decimal>& rate);

// The options as stored: "DMsettle_price", "DMsettle_istax",
// "DMsettle_taxno_in", "DMsettle_taxno_sale" (defaults "0", "1", "17", "17";
// an empty rate reads as "17").
SettleOptions loadOptions(const host::ui::IniFile& ini);
void saveOptions(host::ui::IniFile& ini, const SettleOptions& options);

}  // namespace settlement
