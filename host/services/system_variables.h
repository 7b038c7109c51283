#pragma once
// The system variables: named text values kept in sys_t_system and shared by
// every workstation ("pd_stock", "day_settle", "Account_Date",
// "POPI_CHECKITEM", ...).
//
// A write joins the unit of work that is open on the transaction (the caller
// commits or rolls back); when none is open it is a unit of its own, committed
// at once or rolled back whole.
//
// The stock lock "pd_stock" is a value like any other here: the backup of
// branch stock a count's restore puts back is the count's, taken when a count
// begins (stockcheck/count_backup.h), never when the lock goes back on in the
// middle of a count.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

inline constexpr std::string_view kStockLockVariable = "pd_stock";

class SystemVariables {
  public:
    explicit SystemVariables(db::Transaction& tx) : tx_(tx) {}

    // The value; nullopt when the variable is not set, the database's
    // failure when the read failed.
    Result<std::optional<std::string>> get(std::string_view name);
    // Stores the value. The failure is the database's (the transaction keeps
    // its status; an own unit of work has then been rolled back).
    Status put(std::string_view name, std::string_view value);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
