// The book-stock refresh: the warehouse's book stock is read again, in one
// query through a work store made at run time, and written into every line.

#include "host/dataview/definition_from_sql.h"
#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;

// Every branch stock row of one warehouse, zero stock included; the
// warehouse is a retrieval argument.
constexpr const char* kStockQuery =
    "SELECT item_no, stock_qty FROM ic_t_branch_stock WHERE branch_no = :as_branch_no";
constexpr const char* kProgressTitle = "开始检索......";
// The progress indicator moves, and the grid scrolls, every this many lines.
constexpr long kProgressEvery = 20;

}  // namespace

void ic_w_check_form::wf_recheck_sysstock() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    const long headerRow = dw_1.row();
    if (headerRow < 1) return;
    const Value branch = dw_1.grid().getItem(headerRow, "branch_no");
    if (branch.isNull() || branch.toString().empty()) return;

    // The work store lives for this refresh only.
    const auto definition = host::dataview::definitionFromSql(sqlca(), kStockQuery);
    if (!definition) return;
    host::dataview::ResultGrid store(*definition);
    store.setTransaction(&sqlca());
    const long stockRows = store.retrieve({branch});
    // No stock row at all (or a failed read): the lines keep what they have.
    if (stockRows <= 0) return;

    auto& lines = dw_2.grid();
    const long n = lines.rowCount();
    gfunc().pub_f_process_init(kProgressTitle);
    for (long i = 1; i <= n; ++i) {
        const std::string code = lines.getItemString(i, "item_no");
        Decimal stock;
        if (!code.empty()) {
            const long found =
                store.find("item_no=" + host::expr::quoteLiteral(code), 1, stockRows);
            if (found > 0) stock = store.getItemDecimal(found, "stock_qty").value_or(Decimal());
        }
        lines.setItem(i, "stock_qty", Value(stock));
        if (i % kProgressEvery == 0) {
            gfunc().pub_f_process(code,
                                  Decimal::divide(Decimal(i), Decimal(n)).value_or(Decimal()));
            dw_2.scrollToRow(i);
        }
    }
    gfunc().pub_f_process_stop();
}

}  // namespace stockcheck
