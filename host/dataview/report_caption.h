#pragma once
// The words that name a retrieved report: its arguments as the operator gave
// them (under the print's title), the first line of its exports and the
// name an export is offered under, so that March's file does not take the
// place of February's. The report screen and the scenario runner both
// name a report here.

#include <optional>
#include <string>
#include <vector>

#include "host/value/datetime.h"

namespace host::dataview {

struct Definition;

// The label of argument `i` as the report screen shows it, without a colon:
// the definition's, else 起始日期 for the first date and 截止日期 for a
// later one, else 条件N (N counted from 1).
std::string reportArgumentLabel(const Definition& definition, size_t i);

// "起始日期：2026-03-01　截止日期：2026-03-31": each argument's label and the
// text it was retrieved with, joined by an ideographic space; a code by
// its display text, an empty text (or "%") as 全部. Missing texts take the
// screen's start values (defaultReportArguments). A report without
// arguments (the stock as it stands) says when its figures were `taken`:
// "截至时间：2026-03-31 14:30".
std::string reportArgumentLine(const Definition& definition, const std::vector<std::string>& texts,
                               Date today, std::optional<DateTime> taken = std::nullopt);

// An export's first line: the title, then the arguments ("" none) after an
// ideographic space.
std::string reportCaption(const std::string& title, const std::string& argumentLine);

// The file name (without extension) an export is offered under: the title
// and the period of the date arguments, "库存台账_2026-03-01至2026-03-31"
// (one date: "_2026-03-31"; a report without arguments: the moment its
// figures were `taken`, "库存资金报表_2026-03-31_1430"; else the title
// alone). A character that no file name holds (/ \ : * ? " < > |) becomes
// "_".
std::string reportFileName(const std::string& title, const Definition& definition,
                           const std::vector<std::string>& texts, Date today,
                           std::optional<DateTime> taken = std::nullopt);

}  // namespace host::dataview
