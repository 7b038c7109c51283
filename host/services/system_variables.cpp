#include "host/services/system_variables.h"

#include "host/db/transaction.h"

namespace host::app {

std::optional<std::string> SystemVariables::get(std::string_view name) {
    Value v = tx_.selectValue("SELECT var_value FROM sys_t_system WHERE var_name = :name",
                              {{"name", Value(name)}});
    if (tx_.sqlcode() != 0 || v.isNull()) return std::nullopt;
    return v.toString();
}

int SystemVariables::put(std::string_view name, std::string_view value) {
    // A unit of its own, or the caller's unit joined (the caller commits).
    // An own unit that fails rolls back as it ends, keeping the failing
    // statement's status for the caller.
    db::UnitOfWork unit(tx_);
    if (!unit.started()) return -1;
    auto failed = [] { return -1; };

    bool locking = false;
    if (name == kStockLockVariable && value == "1") {
        std::optional<std::string> before = get(name);
        if (tx_.sqlcode() == -1) return failed();
        locking = before.value_or(std::string()) != "1";
    }

    if (tx_.execute("INSERT INTO sys_t_system (var_name, var_value) VALUES (:name, :value) "
                    "ON CONFLICT (var_name) DO UPDATE SET var_value = excluded.var_value",
                    {{"name", Value(name)}, {"value", Value(value)}}) != 0) {
        return failed();
    }
    if (locking) {
        if (tx_.execute("DELETE FROM ic_t_check_bak") != 0) return failed();
        if (tx_.execute("INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty) "
                        "SELECT branch_no, item_no, stock_qty FROM ic_t_branch_stock") != 0) {
            return failed();
        }
    }
    if (unit.commit() != 0) return failed();
    return 0;
}

}  // namespace host::app
