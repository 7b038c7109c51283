/*
 * Builds the text that shows a report's arguments. Each argument's label, taken from its own label
 * stripped of trailing colons or else from its place, is joined with its given or default value;
 * dates are cut to the day and codes are shown by their display text. reportCaption puts that line
 * after the title, and reportFileName builds a file name from the title and the date arguments.
 * With no arguments, the moment the data was taken is used instead.
 */
#include "host/dataview/report_caption.h"

#include <string_view>

#include "host/dataview/definition.h"
#include "host/dataview/report_query.h"

namespace host::dataview {

namespace {

constexpr const char* kWideSpace = "　";
constexpr const char* kWideColon = "：";

bool isDate(ArgumentType type) {
    return type == ArgumentType::Date || type == ArgumentType::DateTime;
}

// "起始日期：" and "起始日期:" -> "起始日期".
std::string withoutColon(std::string label) {
    const std::string_view wide(kWideColon);
    for (;;) {
        // Strips ASCII colons, spaces and the full-width colon from the end in any mix, repeating
        // until none is left: "起始日期 ：" loses the colon, then the space.
        if (!label.empty() && (label.back() == ':' || label.back() == ' ')) {
            label.pop_back();
        } else if (label.size() >= wide.size() &&
                   std::string_view(label).substr(label.size() - wide.size()) == wide) {
            label.resize(label.size() - wide.size());
        } else {
            return label;
        }
    }
}

// The text of argument `i` given `texts`: the text, else its start value.
std::string textOf(const std::vector<std::string>& texts, const std::vector<std::string>& defaults,
                   size_t i) {
    // When texts is shorter than the arguments, the remaining arguments fall back to their start
    // values.
    return i < texts.size() ? texts[i] : defaults[i];
}

// A date argument's text as a day ("2026-03-01 00:00:00" -> "2026-03-01").
std::string dayText(const std::string& text) {
    if (auto d = Date::parse(text)) return d->toString();
    if (auto at = DateTime::parse(text)) return at->date.toString();
    return text;
}

// "14:30" of a moment.
std::string minuteText(const Time& time) {
    return time.toString().substr(0, 5);
}

}  // namespace

std::string reportArgumentLabel(const Definition& definition, size_t i) {
    if (i >= definition.arguments.size()) return {};
    const Argument& a = definition.arguments[i];
    std::string label = withoutColon(a.label);
    if (!label.empty()) return label;
    // An unlabelled date argument is the start date when it is the first date argument, and the
    // end date when any date argument comes before it.
    if (isDate(a.type)) {
        bool earlier = false;
        for (size_t j = 0; j < i; ++j) earlier = earlier || isDate(definition.arguments[j].type);
        return earlier ? "截止日期" : "起始日期";
    }
    return "条件" + std::to_string(i + 1);
}

std::string reportArgumentLine(const Definition& definition, const std::vector<std::string>& texts,
                               Date today, std::optional<DateTime> taken) {
    const std::vector<std::string> defaults = defaultReportArguments(definition, today);
    std::string out;
    for (size_t i = 0; i < definition.arguments.size(); ++i) {
        const Argument& a = definition.arguments[i];
        std::string value = textOf(texts, defaults, i);
        // Dates are cut to the day before the codes are compared, so a code must match the day
        // text.
        if (isDate(a.type)) value = dayText(value);
        for (const CodeEntry& code : a.codes)
            if (code.value == value && !value.empty()) value = code.display;
        // An empty value or the wildcard % is shown as the word for all.
        if (value.empty() || value == "%") value = "全部";
        if (!out.empty()) out += kWideSpace;
        out += reportArgumentLabel(definition, i) + kWideColon + value;
    }
    // The moment taken is shown only for a report with no arguments, with its time cut to hours
    // and minutes.
    if (taken && definition.arguments.empty()) {
        out += std::string("截至时间") + kWideColon + taken->date.toString() + " " +
               minuteText(taken->time);
    }
    return out;
}

std::string reportCaption(const std::string& title, const std::string& argumentLine) {
    return argumentLine.empty() ? title : title + kWideSpace + argumentLine;
}

std::string reportFileName(const std::string& title, const Definition& definition,
                           const std::vector<std::string>& texts, Date today,
                           std::optional<DateTime> taken) {
    const std::vector<std::string> defaults = defaultReportArguments(definition, today);
    std::vector<std::string> days;
    for (size_t i = 0; i < definition.arguments.size(); ++i)
        if (isDate(definition.arguments[i].type))
            days.push_back(dayText(textOf(texts, defaults, i)));
    std::string name = title;
    if (days.size() == 1) name += "_" + days.front();
    // With more than two dates, only the first and last appear.
    if (days.size() > 1) name += "_" + days.front() + "至" + days.back();
    if (definition.arguments.empty() && taken) {
        std::string minute = minuteText(taken->time);
        minute.erase(2, 1);  // no colon in a file name: "1430"
        name += "_" + taken->date.toString() + "_" + minute;
    }
    // Characters a file name cannot hold become '_', in the title as well.
    for (char& c : name)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    return name;
}

}  // namespace host::dataview
