#include "supplier/sup_period.h"

#include "host/value/ascii.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {}  // namespace

bool validPeriodText(std::string_view text) {
    std::string t = host::trimBlanks(text);
    if (t.size() != 6) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return host::period::valid(t);
}

std::string f_bef_month(std::string_view ym) {
    std::string t = host::trimBlanks(ym);
    if (!validPeriodText(t)) return {};
    return host::period::previous(t);
}

std::optional<SupPeriod> f_getdate(std::string_view periodText, std::string_view fromText,
                                   std::string_view toText, std::string& message) {
    std::string ym = host::trimBlanks(periodText);
    if (!validPeriodText(ym)) {
        message = texts::kBadPeriod;
        return std::nullopt;
    }
    host::Date first = host::period::firstDay(ym);
    host::Date last = host::period::lastDay(ym);
    std::string fromT = host::trimBlanks(fromText), toT = host::trimBlanks(toText);
    std::optional<host::Date> from =
        fromT.empty() ? std::optional<host::Date>(first) : host::Date::parse(fromT);
    std::optional<host::Date> to =
        toT.empty() ? std::optional<host::Date>(last) : host::Date::parse(toT);
    if (!from || !to) {
        message = texts::kBadDate;
        return std::nullopt;
    }
    if (*from > *to) {
        message = texts::kFromAfterTo;
        return std::nullopt;
    }
    if (*from < first || *to > last) {
        message = texts::kRangeOutsidePeriod;
        return std::nullopt;
    }
    SupPeriod p;
    p.is_yearmonth = ym;
    p.is_bef_month = f_bef_month(ym);
    p.idt_from = host::DateTime{*from, host::Time{0, 0, 0, 0}};
    p.idt_end = host::DateTime{*to, host::Time{23, 59, 59, 0}};
    return p;
}

}  // namespace supplier
