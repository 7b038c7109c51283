#pragma once
// The valuation options shared by the daily and the period settlement: cost
// basis, whether purchase prices include tax, and the input and output tax
// rates; kept in the ini file's "app_env" section between runs.

#include <string>
#include <string_view>

#include "settle_core/num.h"

namespace host::ui {
class IniFile;
}

namespace settlement {

struct SettleOptions {
    bool rb_item = false;         // cost is the item's purchase price (else rb_cost)
    bool cbx_in_tax = true;       // purchase prices include input tax
    std::string em_intax = "17";  // the rate fields' texts, percent figures
    std::string em_saletax = "17";

    // The factors of the two rates (settle/tax.h: 1.17 for a field that
    // holds no rate from 0 up to 100 percent).
    [[nodiscard]] host::Decimal inputTaxFactor() const;
    [[nodiscard]] host::Decimal saleTaxFactor() const;
};

// Whether `text` is what a rate field's mask "##%" takes: a whole percent
// of one or two digits ("17", "17%", blanks around it), or nothing (an empty
// field, stored as 17). "130", "5.5" and "-3" are not.
bool fitsRateMask(std::string_view text);

// The options as stored: "DMsettle_price", "DMsettle_istax",
// "DMsettle_taxno_in", "DMsettle_taxno_sale" (defaults "0", "1", "17", "17";
// an empty rate reads as "17").
SettleOptions loadOptions(const host::ui::IniFile& ini);
// A rate whose text the mask does not take is stored as "17", as an empty
// one is (the dialogs refuse such a text before they save).
void saveOptions(host::ui::IniFile& ini, const SettleOptions& options);

}  // namespace settlement
