/*
 * Renders numbers, dates and times under display format strings. formatNumber chooses the positive
 * section, or for a negative value the section after ';' when there is one, and formatSection lays
 * the magnitude into the span running from the first to the last of the characters # 0 , . while
 * keeping the text on either side. formatDateTime scans runs of the letters y, m, d, h, s and f in
 * either case, copying every other character, and decides from the neighbouring fields whether m
 * means minutes or month. formatValue dispatches by value type and gives plain text for other
 * types.
 */
#include "host/expr/format.h"

#include <cstdio>

#include "host/expr/lexer.h"

namespace host::expr {

namespace {

// Commas and dots count as placeholders, so they fall inside the pattern span.
bool isNumberPlaceholder(char c) {
    return c == '#' || c == '0' || c == ',' || c == '.';
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Example: 1234.5 under "#,##0.00" has minInt 1, grouping on, and two fixed fraction digits,
// giving "1234.50" and then "1,234.50". 2.5 under "0.##" rounds to "2.50", then the optional zero
// is trimmed to give "2.5".
std::string formatSection(const Decimal& magnitude, std::string_view section, bool negative) {
    size_t first = std::string_view::npos, last = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        if (isNumberPlaceholder(section[i])) {
            if (first == std::string_view::npos) first = i;
            last = i;
        }
    }
    // A section without placeholders is returned as it stands, and the value is not shown.
    if (first == std::string_view::npos) return std::string(section);
    std::string prefix(section.substr(0, first));
    std::string suffix(section.substr(last + 1));
    std::string_view pattern = section.substr(first, last - first + 1);

    Decimal value = magnitude;
    // A '%' outside the pattern scales by 100: 0.25 under "0%" gives "25%".
    if (prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos) {
        value = value * Decimal(100);
    }
    size_t dot = pattern.find('.');
    std::string_view intPattern = pattern.substr(0, dot);
    std::string_view fracPattern =
        dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int minInt = 0;
    bool grouping = false;
    for (char c : intPattern) {
        if (c == '0') ++minInt;
        if (c == ',') grouping = true;
    }
    int maxFrac = 0, minFrac = 0;
    for (char c : fracPattern) {
        if (c == '0') {
            ++maxFrac;
            ++minFrac;
        }
        if (c == '#') ++maxFrac;
    }

    std::string digits = value.rounded(maxFrac).toString(maxFrac);
    // The sign is added separately below, from negative.
    if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
    size_t point = digits.find('.');
    std::string intDigits = digits.substr(0, point);
    std::string fracDigits = point == std::string::npos ? std::string() : digits.substr(point + 1);
    while (static_cast<int>(fracDigits.size()) > minFrac && !fracDigits.empty() &&
           fracDigits.back() == '0') {
        fracDigits.pop_back();
    }
    // Without a '0' before the point, a zero integer part is dropped: 0.5 under "#.00" gives
    // ".50".
    if (intDigits == "0" && minInt == 0) intDigits.clear();
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, "0");
    if (grouping) {
        // Commas go in from the right every three digits: "1234567" gets them at positions 4 and
        // 1, giving "1,234,567".
        for (int i = static_cast<int>(intDigits.size()) - 3; i > 0; i -= 3)
            intDigits.insert(i, ",");
    }
    // A negative value that rounds to zero, such as -0.001 under "0.00", prints "0.00" with no
    // minus sign.
    bool allZero = intDigits.find_first_not_of("0,") == std::string::npos &&
                   fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !allZero) out += '-';
    out += prefix;
    out += intDigits;
    if (!fracDigits.empty()) {
        out += '.';
        out += fracDigits;
    }
    out += suffix;
    return out;
}

}  // namespace

// Text after a second ';' is ignored. The negative section is given the magnitude with negative
// false, so its own text supplies any sign: -3 under "0.00;(0.00)" gives "(3.00)".
std::string formatNumber(const Decimal& value, std::string_view format) {
    if (format.empty() || sameName(format, "[general]")) return value.toString();
    std::string_view positive = format;
    std::string_view negativeSection;
    bool hasNegative = false;
    size_t semi = format.find(';');
    if (semi != std::string_view::npos) {
        positive = format.substr(0, semi);
        negativeSection = format.substr(semi + 1);
        size_t semi2 = negativeSection.find(';');
        if (semi2 != std::string_view::npos) negativeSection = negativeSection.substr(0, semi2);
        hasNegative = true;
    }
    const bool negative = value.sign() < 0;
    const Decimal magnitude = negative ? -value : value;
    if (negative && hasNegative) return formatSection(magnitude, negativeSection, false);
    return formatSection(magnitude, positive, negative);
}

// run counts the repeated letter in either case, and afterHour records whether the previous field
// was an hour. "yy" gives the last two year digits and three or more y give four; each 'f' gives
// one microsecond digit, up to six, and leaves afterHour unchanged.
std::string formatDateTime(const Date& date, const Time& time, std::string_view f) {
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < f.size() && (f[i + n] == c || f[i + n] == c - 'a' + 'A')) ++n;
        return n;
    };
    while (i < f.size()) {
        char c = f[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        size_t n = (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'f')
                       ? run(lc)
                       : 0;
        if (n == 0) {
            out += c;
            ++i;
            continue;
        }
        switch (lc) {
            case 'y': {
                std::string y = std::to_string(date.year);
                while (y.size() < 4) y.insert(0, "0");
                out += n >= 3 ? y : y.substr(y.size() - 2);
                afterHour = false;
                break;
            }
            case 'm': {
                // Minutes right after an hour or right before seconds.
                size_t j = i + n;
                while (j < f.size() && (f[j] == ':' || f[j] == ' ')) ++j;
                // Skipping ':' and ' ' means "mm:ss" reads minutes even without an hour before it.
                bool beforeSeconds = j < f.size() && (f[j] == 's' || f[j] == 'S');
                int v = (afterHour || beforeSeconds) ? time.minute : date.month;
                out += n >= 2 ? twoDigits(v) : std::to_string(v);
                afterHour = false;
                break;
            }
            case 'd':
                out += n >= 2 ? twoDigits(date.day) : std::to_string(date.day);
                afterHour = false;
                break;
            case 'h':
                out += n >= 2 ? twoDigits(time.hour) : std::to_string(time.hour);
                afterHour = true;
                break;
            case 's':
                out += n >= 2 ? twoDigits(time.second) : std::to_string(time.second);
                afterHour = false;
                break;
            case 'f': {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%06d", time.microsecond);
                out += std::string(buf).substr(0, std::min<size_t>(n, 6));
                break;
            }
        }
        i += n;
    }
    return out;
}

// A Date is formatted with a default Time, and a Time with a default Date.
std::string formatValue(const Value& value, std::string_view format) {
    if (format.empty() || sameName(format, "[general]")) return value.toString();
    switch (value.type()) {
        case ValueType::Integer:
            return formatNumber(Decimal(value.integer()), format);
        case ValueType::Decimal:
            return formatNumber(value.decimal(), format);
        case ValueType::Date:
            return formatDateTime(value.date(), Time{}, format);
        case ValueType::DateTime:
            return formatDateTime(value.dateTime().date, value.dateTime().time, format);
        case ValueType::Time:
            return formatDateTime(Date{}, value.time(), format);
        default:
            return value.toString();
    }
}

}  // namespace host::expr
