#include "stockcheck/warehouse_reads.h"

#include "host/dataview/definition_from_sql.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "stockcheck/check_texts.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
namespace db = host::db;

// Every branch stock row of one warehouse, zero stock included; the
// warehouse is a retrieval argument.
constexpr const char* kStockQuery =
    "SELECT item_no, stock_qty FROM ic_t_branch_stock WHERE branch_no = :as_branch_no";

}  // namespace

host::Status WarehouseReads::failure() const {
    return db::databaseFailure(tx_, {}, check_text::kDatabaseFailure);
}

host::Result<std::optional<Decimal>> WarehouseReads::costPrice(const std::string& branch,
                                                               const std::string& itemNo) {
    const Value cost = tx_.selectValue(
        "SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", Value(itemNo)}});
    if (tx_.sqlcode() == db::kSqlFailed) return failure();
    if (tx_.sqlcode() != db::kSqlOk || cost.isNull()) return std::optional<Decimal>();
    return std::optional<Decimal>(cost.toDecimal().value_or(Decimal()));
}

host::Result<std::optional<std::string>> WarehouseReads::warehouseName(const std::string& branch) {
    const Value name =
        tx_.selectValue("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = :branch",
                        {{"branch", Value(branch)}});
    if (tx_.sqlcode() == db::kSqlFailed) return failure();
    if (tx_.sqlcode() != db::kSqlOk) return std::optional<std::string>();
    return std::optional<std::string>(name.isNull() ? std::string() : name.toString());
}

host::Result<std::map<std::string, Decimal>> WarehouseReads::bookStock(const std::string& branch) {
    // Read through a result grid, so each stock takes the column's own type
    // as the count lines do.
    const auto definition = host::dataview::definitionFromSql(tx_, kStockQuery);
    if (!definition) {
        if (tx_.sqlcode() == db::kSqlFailed) return failure();
        return definition.status();
    }
    host::dataview::ResultGrid rows(*definition);
    rows.setTransaction(&tx_);
    const long n = rows.retrieve({Value(branch)});
    if (n < 0) return failure();
    std::map<std::string, Decimal> stock;
    for (long i = 1; i <= n; ++i) {
        // The first row of an item holds its stock.
        stock.emplace(rows.getItemString(i, "item_no"),
                      rows.getItemDecimal(i, "stock_qty").value_or(Decimal()));
    }
    return stock;
}

}  // namespace stockcheck
