#pragma once
// The questions and closing words of the supplier settlement window's run and
// deletion, built from what they name: the supplier, the period, the sales
// no run can store (sup_unstored.h).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace supplier::texts {

// "是否要确认生成供应商“<supNo>--<name>”的[<period>]的进销存结算数据？" and the
// run's note.
std::string runQuestion(const std::string& supNo, const std::string& name,
                        const std::string& period);
// The same for every supplier, with the longer note.
std::string allRunQuestion(const std::string& period);
// The deletion's question for every supplier (`all`) or for `supNo`.
std::string deleteQuestion(bool all, const std::string& supNo, const std::string& period);
// After one supplier's run: saved, the unstored sales' note `note` (if any),
// and whether to settle another.
std::string runClosing(const std::string& note);
// After every supplier's run: done, that the list held nobody
// (`noneListed`), the rows of the period it deleted without new ones
// (`removed`, removedRowsNote), and the unstored sales' note `note` (if any).
std::string allRunClosing(bool noneListed, const std::string& removed, const std::string& note);
// The stored rows of period `period` that a run of all suppliers deleted
// because their party (number, rows) is not in the supplier list; "" when
// there were none.
std::string removedRowsNote(const std::string& period,
                            const std::vector<std::pair<std::string, long>>& parties);
// The status bar while supplier `supNo` (the `place`-th of `total`) runs.
std::string runProgress(size_t place, size_t total, const std::string& supNo);

}  // namespace supplier::texts
