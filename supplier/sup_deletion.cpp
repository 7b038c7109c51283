#include "supplier/sup_deletion.h"

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "supplier/sup_texts.h"

namespace supplier {

host::Status deleteSettlement(host::db::Transaction& tx, const settle::Period& period,
                              const std::optional<std::string>& supNo) {
    host::db::UnitOfWork unit(tx);
    if (!unit.started()) return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    const host::db::SqlCode rc =
        supNo ? tx.execute("DELETE FROM ic_t_fifo WHERE issue_date = :ym AND sup_no = :sup",
                           {{"ym", host::Value(period.code())}, {"sup", host::Value(*supNo)}})
              : tx.execute("DELETE FROM ic_t_fifo WHERE issue_date = :ym",
                           {{"ym", host::Value(period.code())}});
    if (rc != host::db::kSqlOk || !unit.commit())
        return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    return {};
}

}  // namespace supplier
