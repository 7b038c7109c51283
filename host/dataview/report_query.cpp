/*
 * Lists, fills in and runs the report definitions of a registry. A definition counts as a report
 * only when it is listed as one and is either report-styled or named with the "ic_d_report_"
 * prefix. Argument texts default to the first of the month for the first date argument and to
 * today for later ones. runReport loads the definition, turns the texts into values, fetches the
 * drop-down lists, and then retrieves the grid.
 */
#include "host/dataview/report_query.h"

#include <algorithm>

#include "host/dataview/definition.h"
#include "host/dataview/registry.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"

namespace host::dataview {

namespace {
bool isDate(ArgumentType type) {
    return type == ArgumentType::Date || type == ArgumentType::DateTime;
}

std::optional<Date> dateOf(const std::string& text) {
    if (auto d = Date::parse(text)) return d;
    if (auto at = DateTime::parse(text)) return at->date;
    return std::nullopt;
}
}  // namespace

bool isReportDefinition(const Definition& definition) {
    if (!definition.listedAsReport) return false;
    // rfind from position 0 matches only at the start, so this is a prefix test.
    return definition.style == Style::Report || definition.name.rfind("ic_d_report_", 0) == 0;
}

std::vector<ReportChoice> reportChoices(const Registry& registry) {
    std::vector<ReportChoice> out;
    for (const auto& name : registry.names()) {
        auto def = registry.find(name);
        if (!def || !isReportDefinition(*def)) continue;
        out.push_back({def->name, def->title});
    }
    // Sorted by name, so the list's order does not depend on the registry's order.
    std::sort(out.begin(), out.end(),
              [](const ReportChoice& a, const ReportChoice& b) { return a.name < b.name; });
    return out;
}

std::vector<std::string> defaultReportArguments(const Definition& definition, Date today) {
    std::vector<std::string> texts;
    int dates = 0;
    for (const auto& a : definition.arguments) {
        if (isDate(a.type))
            texts.push_back((dates++ == 0 ? Date{today.year, today.month, 1} : today).toString());
        else
            texts.emplace_back();
    }
    return texts;
}

Result<std::vector<Value>> reportArgumentValues(const Definition& definition,
                                                const std::vector<std::string>& texts, Date today) {
    const std::vector<std::string> defaults = defaultReportArguments(definition, today);
    std::vector<Value> values;
    int dates = 0;
    for (size_t i = 0; i < definition.arguments.size(); ++i) {
        const Argument& a = definition.arguments[i];
        // An argument past the end of texts takes its default, but a given empty text stays empty.
        const std::string& text = i < texts.size() ? texts[i] : defaults[i];
        if (!isDate(a.type)) {
            // An empty String argument becomes "%", while other non-date types pass their text as
            // it is.
            values.emplace_back(a.type == ArgumentType::String && text.empty() ? std::string("%")
                                                                               : text);
            continue;
        }
        const std::optional<Date> day = dateOf(text);
        if (!day) {
            return Status::failure((a.label.empty() ? "参数 " + a.name : a.label) +
                                   " 不是日期（yyyy-mm-dd）：" + text);
        }
        if (a.type == ArgumentType::Date) {
            values.emplace_back(*day);
        } else {
            // Here dates counts only DateTime arguments. The first starts at 00:00:00 and every
            // later one at 23:59:59, so 2026-03-01 to 2026-03-31 covers all of the last day.
            const bool last = dates++ > 0;
            values.emplace_back(DateTime{*day, last ? Time{23, 59, 59} : Time{0, 0, 0}});
        }
    }
    return values;
}

Result<std::unique_ptr<ResultGrid>> runReport(const ReportQuery& query, const std::string& name,
                                              const std::vector<std::string>& texts) {
    if (!query.registry) return Status::failure("no data view definitions");
    auto found = query.registry->load(name);
    if (!found) {
        return Status::failure(found.message().empty() ? "无此报表：" + name : found.message());
    }
    const std::shared_ptr<const Definition> def = *found;
    if (!isReportDefinition(*def)) return Status::failure("无此报表：" + name);
    auto grid = std::make_unique<ResultGrid>(nullptr, query.registry);
    if (Status set = grid->setDefinition(def); !set) return set;
    grid->setTransaction(query.transaction);
    if (query.clock) grid->setClock(query.clock);
    // Without a clock, the defaults are based on 1970-01-01.
    const Date today = query.clock ? query.clock().date : Date{1970, 1, 1};
    auto args = reportArgumentValues(*def, texts, today);
    if (!args) return args.status();
    // The count is ignored, so a drop-down list that fails still lets the report run with codes
    // shown.
    retrieveDropDowns(*grid);
    // A negative result from retrieve counts as failure, and the grid's last error goes into the
    // message.
    if (grid->retrieve(*args) < 0) return Status::failure("查询失败：" + grid->lastError());
    return grid;
}

}  // namespace host::dataview
