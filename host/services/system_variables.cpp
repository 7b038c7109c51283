#include "host/services/system_variables.h"

#include "host/db/transaction.h"

namespace host::services {

Result<std::optional<std::string>> SystemVariables::get(std::string_view name) {
    const Result<std::optional<Value>> v = tx_.selectValue(
        "SELECT var_value FROM sys_t_system WHERE var_name = :name", {{"name", Value(name)}});
    if (!v) return v.status();
    if (!*v || (*v)->isNull()) return std::optional<std::string>();
    return std::optional<std::string>((*v)->toString());
}

Status SystemVariables::put(std::string_view name, std::string_view value) {
    // A unit of its own, or the caller's unit joined (the caller commits).
    // An own unit that fails rolls back as it ends, keeping the failing
    // statement's status for the caller.
    db::UnitOfWork unit(tx_);
    if (!unit.started()) return tx_.status();

    if (tx_.execute("INSERT INTO sys_t_system (var_name, var_value) VALUES (:name, :value) "
                    "ON CONFLICT (var_name) DO UPDATE SET var_value = excluded.var_value",
                    {{"name", Value(name)}, {"value", Value(value)}}) != db::kSqlOk) {
        return tx_.status();
    }
    if (!unit.commit()) return tx_.status();
    return Status::success();
}

}  // namespace host::services
