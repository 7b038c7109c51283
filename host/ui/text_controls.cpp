/*
 * Carries each text change through SingleLineEdit::setText, so the code-point limit holds for
 * typed, spun and formatted text alike. Operator actions (click, type, spinBy) run their handler
 * inside runAsEvent, while setters called from code only call changed(). An edit mask turns values
 * into text through its mask and reads text back into values. For numeric masks it splits the mask
 * into a literal prefix, a digit pattern and a literal suffix, and uses the same split both to
 * format and to strip the text before parsing.
 */
#include "host/ui/text_controls.h"

#include <algorithm>

#include "host/ui/text_util.h"

namespace host::ui {

StaticText::StaticText(std::string name, std::string text)
    : Control(ControlKind::StaticText, std::move(name)) {
    Control::setText(std::move(text));
}

void StaticText::click() {
    if (!enabled()) return;
    runAsEvent([this] {
        if (onClicked) onClicked();
    });
}

SingleLineEdit::SingleLineEdit(std::string name, std::string text)
    : SingleLineEdit(ControlKind::SingleLineEdit, std::move(name), std::move(text)) {}

SingleLineEdit::SingleLineEdit(ControlKind kind, std::string name, std::string text)
    : Control(kind, std::move(name)) {
    // Qualified so that the limit check is the one that runs. limit_ is still 0 at this point, so
    // the text is stored whole.
    SingleLineEdit::setText(std::move(text));
}

void SingleLineEdit::setLimit(int characters) {
    limit_ = std::max(characters, 0);
    // Cuts the current text to the new limit: limit 3 turns "abcdef" into "abc". Raising the limit
    // later does not bring back the characters that were cut.
    setText(text());
}

void SingleLineEdit::setPassword(bool on) {
    password_ = on;
    changed();
}

void SingleLineEdit::setDisplayOnly(bool on) {
    displayOnly_ = on;
    changed();
}

void SingleLineEdit::setText(std::string text) {
    // Counts code points, not bytes: with limit 2, "héllo" is cut to "hé", which is three bytes.
    if (limit_ > 0 && detail::utf8Length(text) > static_cast<size_t>(limit_))
        text = detail::utf8Prefix(text, static_cast<size_t>(limit_));
    Control::setText(std::move(text));
}

bool SingleLineEdit::type(std::string text) {
    if (!enabled() || !visible() || displayOnly_) return false;
    const std::string before = this->text();
    setText(std::move(text));
    // Typing replaces the whole field, so any selection is dropped.
    selStart_ = selLength_ = 0;
    // The handler runs only when the stored text, after cutting, differs from the old text. Typing
    // the same text, or extra characters into a field already full, returns true without
    // onModified.
    if (this->text() != before)
        runAsEvent([this] {
            if (onModified) onModified();
        });
    return true;
}

void SingleLineEdit::selectText(int start, int length) {
    selStart_ = std::max(start, 0);
    // The start is 1-based, and 0 counts like 1. For "hello" and selectText(3, 10), available is 5
    // - 2 = 3, so the length becomes 3. A start past the end gives length 0.
    const int available =
        static_cast<int>(detail::utf8Length(text())) - (selStart_ > 0 ? selStart_ - 1 : 0);
    selLength_ = std::clamp(length, 0, std::max(available, 0));
    changed();
}

// --- EditMask ---------------------------------------------------------------

namespace {

bool isNumberMaskChar(char c) {
    return c == '#' || c == '0' || c == ',' || c == '.';
}

// The literal text before and after the digit pattern of a numeric mask.
void splitNumberMask(const std::string& mask, std::string& prefix, std::string& pattern,
                     std::string& suffix) {
    // For "##%" this gives prefix "", pattern "##" and suffix "%". A mask with no pattern
    // character becomes a prefix only.
    size_t first = 0;
    while (first < mask.size() && !isNumberMaskChar(mask[first])) ++first;
    size_t last = mask.size();
    while (last > first && !isNumberMaskChar(mask[last - 1])) --last;
    prefix = mask.substr(0, first);
    pattern = mask.substr(first, last - first);
    suffix = mask.substr(last);
}

std::string formatDateMask(const Date& date, const std::string& mask) {
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::string out;
    for (size_t i = 0; i < mask.size();) {
        // "yyyy" is tested before "yy" so a four-letter year is not read as two two-digit years.
        // Year 987 shows as "0987". The tests are case-sensitive, and any other character is
        // copied as it stands.
        if (mask.compare(i, 4, "yyyy") == 0) {
            std::string y = std::to_string(date.year);
            out += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y;
            i += 4;
        } else if (mask.compare(i, 2, "yy") == 0) {
            out += two(date.year % 100);
            i += 2;
        } else if (mask.compare(i, 2, "mm") == 0) {
            out += two(date.month);
            i += 2;
        } else if (mask.compare(i, 2, "dd") == 0) {
            out += two(date.day);
            i += 2;
        } else {
            out += mask[i++];
        }
    }
    return out;
}

bool isTextMask(const std::string& mask) {
    return !mask.empty() && std::all_of(mask.begin(), mask.end(), [](char c) {
        return c == 'X' || c == 'x' || c == '!' || c == '^' || c == 'a' || c == '#';
    });
}

}  // namespace

EditMask::EditMask(std::string name, Type type, std::string mask)
    : SingleLineEdit(ControlKind::EditMask, std::move(name), {}) {
    setMask(type, std::move(mask));
}

void EditMask::setMask(Type type, std::string mask) {
    type_ = type;
    mask_ = std::move(mask);
    // Only a String mask made wholly of placeholder characters sets the limit, one character per
    // placeholder: "XXXXXXXX" limits the text to 8. Any other mask leaves the limit as it was.
    if (type_ == Type::String && isTextMask(mask_)) setLimit(static_cast<int>(mask_.size()));
    changed();
}

void EditMask::setSpin(bool on, int increment) {
    spin_ = on;
    // An increment of 0 becomes 1, so a spin step always moves the value.
    increment_ = increment == 0 ? 1 : increment;
    changed();
}

Value EditMask::value() const {
    // The trimmed text decides emptiness and is what gets parsed, but a String value returns the
    // untrimmed text.
    const std::string_view shown = detail::trim(text());
    if (shown.empty()) return Value();
    switch (type_) {
        case Type::String:
            return Value(std::string(text()));
        case Type::Number: {
            std::string prefix, pattern, suffix;
            splitNumberMask(mask_, prefix, pattern, suffix);
            std::string_view digits = shown;
            // The prefix and suffix are stripped only where they are present. With "##%", both
            // "15%" and "15" read as 15.
            if (!prefix.empty() && digits.substr(0, prefix.size()) == prefix)
                digits.remove_prefix(prefix.size());
            if (!suffix.empty() && digits.size() >= suffix.size() &&
                digits.substr(digits.size() - suffix.size()) == suffix)
                digits.remove_suffix(suffix.size());
            auto number = Decimal::parse(digits);
            return number ? Value(*number) : Value();
        }
        case Type::Date: {
            auto date = Date::parse(shown);
            return date ? Value(*date) : Value();
        }
        case Type::DateTime: {
            auto at = DateTime::parse(shown);
            return at ? Value(*at) : Value();
        }
    }
    return Value();
}

void EditMask::setValue(const Value& value) {
    if (value.isNull()) {
        setText({});
        return;
    }
    switch (type_) {
        case Type::String:
            setText(value.toString());
            return;
        case Type::Number: {
            auto number = value.toDecimal();
            setText(number ? formatNumber(*number, mask_) : std::string());
            return;
        }
        case Type::Date: {
            auto date = value.toDate();
            // An empty mask falls back to "yyyy-mm-dd". DateTime ignores the mask and shows
            // toString().
            setText(date ? formatDateMask(*date, mask_.empty() ? "yyyy-mm-dd" : mask_)
                         : std::string());
            return;
        }
        case Type::DateTime: {
            auto at = value.toDateTime();
            setText(at ? at->toString() : std::string());
            return;
        }
    }
}

void EditMask::spinBy(int steps) {
    if (!enabled() || !visible() || steps == 0) return;
    const Value current = value();
    if (type_ == Type::Date) {
        auto date = current.toDate();
        // An empty or unreadable date field stays as it is and raises nothing.
        if (!date) return;
        setValue(Value(date->addDays(static_cast<int64_t>(steps) * increment_)));
    } else if (type_ == Type::Number) {
        // An empty number field spins from 0: one step up with increment 5 gives 5. The cast to
        // int64_t keeps steps × increment from overflowing int.
        const Decimal base = current.toDecimal().value_or(Decimal(0));
        setValue(Value(base + Decimal(static_cast<int64_t>(steps) * increment_)));
    } else {
        return;
    }
    // Reached only for Date and Number, after the new text has passed through setText and its
    // limit.
    runAsEvent([this] {
        if (onModified) onModified();
    });
}

std::string EditMask::formatNumber(const Decimal& value, const std::string& mask) {
    std::string prefix, pattern, suffix;
    splitNumberMask(mask, prefix, pattern, suffix);
    if (pattern.empty()) return prefix + value.toString() + suffix;
    const size_t point = pattern.find('.');
    // The places are the characters after the point: "###,##0.00" gives 2.
    const int places =
        point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    const bool grouped = pattern.find(',') != std::string::npos;
    // Digits the mask forces before the point ("0.00" shows "0.50").
    const std::string whole =
        pattern.substr(0, point == std::string::npos ? pattern.size() : point);
    // "###,##0" forces one digit, so 0.5 shows "0.50". "#.##" forces none, so 0.5 shows ".50".
    const size_t zeros = static_cast<size_t>(std::count(whole.begin(), whole.end(), '0'));

    std::string plain = value.toString(places);
    const bool negative = !plain.empty() && plain[0] == '-';
    if (negative) plain.erase(0, 1);
    const size_t dot = plain.find('.');
    std::string intPart = plain.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : plain.substr(dot);
    if (intPart == "0" && zeros == 0) intPart.clear();
    if (intPart.size() < zeros) intPart.insert(0, zeros - intPart.size(), '0');
    if (grouped)
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(static_cast<size_t>(i), ",");
    std::string out = intPart + fraction;
    // Zero under a mask with no forced digit and no places, such as "##", would otherwise show
    // nothing.
    if (out.empty()) out = "0";
    // The minus sign goes before the prefix: -5 with "$#" gives "-$5".
    return (negative ? "-" : "") + prefix + out + suffix;
}

}  // namespace host::ui
