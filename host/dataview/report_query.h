#pragma once
// Report queries as the report screen runs them, without a screen: which
// definitions are reports, the argument texts the screen starts with, the
// retrieval values those texts stand for, and the retrieve itself (with
// the drop-down lists that turn codes into names). The Qt report screen and
// the scenario runner both go through here, so a scenario sees what the
// operator sees.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/value/datetime.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::dataview {

class Registry;
class ResultGrid;
struct Definition;

// A report the screen offers.
struct ReportChoice {
    std::string name;
    std::string title;
};

// Definitions of style report and the ic_d_report_* ones.
bool isReportDefinition(const Definition& definition);
// The reports among the registry's definitions, by name.
std::vector<ReportChoice> reportChoices(const Registry& registry);

// The argument texts a report starts with: the first date argument the
// first day of today's month, further dates today ("yyyy-mm-dd"), texts and
// numbers empty (an empty text takes every value, see below).
std::vector<std::string> defaultReportArguments(const Definition& definition, Date today);

// The retrieval values of argument texts in the definition's order; absent
// texts take their default. A date-time range runs from the first moment
// of its first day to the last moment of its last (23:59:59); a text of a
// date argument that is no date "yyyy-mm-dd" is an error (named by the
// argument's label). An empty text is bound as "%": report texts are LIKE
// patterns, and the operator leaves one empty to take every value. Other
// texts and numbers go as they are typed.
Result<std::vector<Value>> reportArgumentValues(const Definition& definition,
                                                const std::vector<std::string>& texts, Date today);

struct ReportQuery {
    const Registry* registry = nullptr;
    db::Transaction* transaction = nullptr;
    std::function<DateTime()>
        clock;  // today()/now() of the report's expressions; also "today" of the arguments
};

// Retrieves report `name` with argument texts `texts`; the failure says why
// it cannot ("无此报表：NAME", the definition's problem, "查询失败：..." with
// the database's reason).
Result<std::unique_ptr<ResultGrid>> runReport(const ReportQuery& query, const std::string& name,
                                              const std::vector<std::string>& texts);

}  // namespace host::dataview
