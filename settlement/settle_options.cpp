/*
 * Loads and stores the valuation options in the ini file's "app_env" section and turns the rate
 * texts into tax factors. loadOptions fills each field from its entry, falling back to the
 * defaults. saveOptions writes the flags as "1" or "0" and passes each rate through percentText,
 * which uses fitsRateMask so a text the mask would refuse is written as "17".
 */
#include "settlement/settle_options.h"

#include <algorithm>

#include "host/ui/ini_file.h"
#include "host/value/ascii.h"
#include "settle_core/tax.h"

namespace settlement {

namespace {

constexpr const char* kSection = "app_env";

// The percent figure written back for a rate field: its value times 100, or
// "17" when the field holds no rate the mask takes.
std::string percentText(const std::string& text) {
    auto rate = settle::rateFromPercent(text);
    // Either check failing, whether the text is not a rate or is not one or two whole digits,
    // gives the default.
    if (!rate || !fitsRateMask(text)) return "17";
    // rateFromPercent yields a fraction; multiplying by 100 and normalizing gives back the bare
    // percent figure, e.g. 0.17 is written as "17".
    return (*rate * host::Decimal(100)).normalized().toString();
}

}  // namespace

bool fitsRateMask(std::string_view text) {
    std::string t = host::trimBlanks(text);
    // Only one trailing '%' is dropped, with the blanks before it: " 17 % " leaves "17".
    if (!t.empty() && t.back() == '%') t = host::trimBlanks(t.substr(0, t.size() - 1));
    // Nothing left is accepted only when the whole text was blank; a lone "%" is refused.
    if (t.empty()) return host::trimBlanks(text).empty();
    return t.size() <= 2 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

host::Decimal SettleOptions::inputTaxFactor() const {
    return settle::taxFactor(settle::rateFromPercent(em_intax));
}

host::Decimal SettleOptions::saleTaxFactor() const {
    return settle::taxFactor(settle::rateFromPercent(em_saletax));
}

SettleOptions loadOptions(const host::ui::IniFile& ini) {
    SettleOptions o;
    // Only the exact text "1" sets the flag; any other stored text reads as false.
    o.rb_item = ini.read(kSection, "DMsettle_price", "0") == "1";
    o.cbx_in_tax = ini.read(kSection, "DMsettle_istax", "1") == "1";
    o.em_intax = ini.read(kSection, "DMsettle_taxno_in", "17");
    // An empty stored rate is replaced, so the rate fields never load empty.
    if (o.em_intax.empty()) o.em_intax = "17";
    o.em_saletax = ini.read(kSection, "DMsettle_taxno_sale", "17");
    if (o.em_saletax.empty()) o.em_saletax = "17";
    return o;
}

void saveOptions(host::ui::IniFile& ini, const SettleOptions& o) {
    ini.write(kSection, "DMsettle_price", o.rb_item ? "1" : "0");
    ini.write(kSection, "DMsettle_istax", o.cbx_in_tax ? "1" : "0");
    ini.write(kSection, "DMsettle_taxno_in", percentText(o.em_intax));
    ini.write(kSection, "DMsettle_taxno_sale", percentText(o.em_saletax));
}

}  // namespace settlement
