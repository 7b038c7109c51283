/*
 * Deletes one period's stored settlement rows, for one supplier or for all, and turns a deletion
 * that removed nothing into a refusal.
 */
#include "supplier/sup_deletion.h"

#include "host/db/run_in_unit.h"
#include "supplier/sup_texts.h"

namespace supplier {

host::Status deleteSettlement(host::db::Transaction& tx, const settle::Period& period,
                              const std::optional<std::string>& supNo) {
    // The supplier is bound only when given; the count of deleted rows decides the answer.
    const host::Result<int64_t> deleted =
        supNo ? host::db::runInUnit(
                    tx, "DELETE FROM ic_t_fifo WHERE issue_date = :ym AND sup_no = :sup",
                    {{"ym", host::Value(period.code())}, {"sup", host::Value(*supNo)}},
                    texts::kDatabaseBusy)
              : host::db::runInUnit(tx, "DELETE FROM ic_t_fifo WHERE issue_date = :ym",
                                    {{"ym", host::Value(period.code())}}, texts::kDatabaseBusy);
    if (!deleted) return deleted.status();
    // A deletion that removed nothing did not do what the operator asked.
    if (*deleted == 0) {
        // The message names the supplier only when one was given, and the period by its code.
        return host::Status::refusal((supNo ? "供应商[" + *supNo + "]在" : std::string()) + "[" +
                                     period.code() + "]期间没有已结算的数据，没有删除任何数据。");
    }
    return {};
}

}  // namespace supplier
