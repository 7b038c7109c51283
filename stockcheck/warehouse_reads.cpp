#include "stockcheck/warehouse_reads.h"

#include "host/dataview/definition_from_sql.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/warehouses.h"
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

host::Result<std::optional<Decimal>> WarehouseReads::costPrice(const std::string& branch,
                                                               const std::string& itemNo) {
    host::Result<std::optional<Decimal>> cost =
        host::services::BranchStock(tx_).costPrice(branch, itemNo);
    if (!cost) return cost.status().withContext(check_text::kDatabaseFailure);
    return cost;
}

host::Result<std::optional<std::string>> WarehouseReads::warehouseName(const std::string& branch) {
    host::Result<std::optional<std::string>> name = host::services::Warehouses(tx_).name(branch);
    if (!name) return name.status().withContext(check_text::kDatabaseFailure);
    return name;
}

host::Result<Decimal> WarehouseReads::quantity(const std::string& branch,
                                               const std::string& itemNo) {
    host::Result<Decimal> stock = host::services::BranchStock(tx_).quantity(branch, itemNo);
    if (!stock) return stock.status().withContext(check_text::kDatabaseFailure);
    return stock;
}

host::Result<std::map<std::string, Decimal>> WarehouseReads::bookStock(const std::string& branch) {
    // Read through a result grid, so each stock takes the column's own type
    // as the count lines do.
    const auto definition = host::dataview::definitionFromSql(tx_, kStockQuery);
    if (!definition) return definition.status().withContext(check_text::kDatabaseFailure);
    host::dataview::ResultGrid rows(*definition);
    rows.setTransaction(&tx_);
    const long n = rows.retrieve({Value(branch)});
    // The result grid's retrieve answers the data window's row count; its
    // failure is the transaction's, read at this edge.
    if (n < 0) return db::databaseFailure(tx_, {}, check_text::kDatabaseFailure);
    std::map<std::string, Decimal> stock;
    for (long i = 1; i <= n; ++i) {
        // The first row of an item holds its stock.
        stock.emplace(rows.getItemString(i, "item_no"),
                      rows.getItemDecimal(i, "stock_qty").value_or(Decimal()));
    }
    return stock;
}

}  // namespace stockcheck
