/*
 * Reads one item from the item master together with its book stock in one warehouse, and copies
 * the selected columns by position into a PurchaseItem. readPurchaseItem keeps three outcomes
 * apart: an item, no such item, and a failed read.
 */
#include "replenishment/purchase_item.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace replenishment {
namespace {

using host::Value;
using host::services::dec2dec;
using host::services::str2str;

// Each index must match the column order of the SELECT. Column 7, i.price, goes into base_price.
PurchaseItem itemOf(const std::vector<Value>& f) {
    PurchaseItem r;
    r.item_no = str2str(f[0]);
    r.item_subno = str2str(f[1]);
    r.item_name = str2str(f[2]);
    r.unit_no = str2str(f[3]);
    r.item_size = str2str(f[4]);
    r.stock_qty = dec2dec(f[5]);
    r.sale_price = dec2dec(f[6]);
    r.base_price = dec2dec(f[7]);
    r.item_subname = str2str(f[8]);
    r.product_area = str2str(f[9]);
    r.other1 = str2str(f[10]);
    r.other2 = str2str(f[11]);
    r.other3 = str2str(f[12]);
    r.sup_no = str2str(f[13]);
    r.item_clsno = str2str(f[14]);
    return r;
}

}  // namespace

host::Result<std::optional<PurchaseItem>> readPurchaseItem(host::db::Transaction& tx,
                                                           std::string_view branch,
                                                           std::string_view code) {
    std::vector<Value> f;
    // The warehouse sits in the join condition, not in WHERE. An item with no stock row in that
    // warehouse is still found, and its stock column is then null.
    const host::db::SqlCode rc = tx.selectInto(
        "SELECT i.item_no, i.item_subno, i.item_name, i.unit_no, i.item_size, s.stock_qty, "
        "i.sale_price, i.price, i.item_subname, i.product_area, i.other1, i.other2, i.other3, "
        "i.sup_no, i.item_clsno FROM bi_t_item_info i LEFT JOIN ic_t_branch_stock s "
        "ON s.item_no = i.item_no AND s.branch_no = :branch WHERE i.item_no = :code",
        {{"branch", Value(branch)}, {"code", Value(code)}}, f);
    // Not found counts as success with no item. Any other non-OK code returns the transaction's
    // status.
    if (rc == host::db::kSqlNotFound) return std::optional<PurchaseItem>();
    if (rc != host::db::kSqlOk) return tx.status();
    return std::optional<PurchaseItem>(itemOf(f));
}

}  // namespace replenishment
