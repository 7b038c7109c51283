/*
 * Reads the two switches of a daily run in the caller's transaction. Each read goes through one
 * helper that turns a failure into the busy text, or the database's text, led by the variable's
 * name.
 */
#include "settlement/daily_switches.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/system_variables.h"
#include "settlement/failures.h"

namespace settlement {
namespace {

// A variable with no stored value reads as an empty string, so it matches neither "1" nor "YES"
// and its switch is off.
host::Result<std::string> read(host::db::Transaction& tx, std::string_view name) {
    const host::Result<std::optional<std::string>> value =
        host::services::SystemVariables(tx).get(name);
    if (!value)
        return host::db::databaseFailure(tx, kDatabaseBusy,
                                         kSwitchUnread + std::string(name) + kSwitchUnreadTail);
    return value->value_or(std::string());
}

}  // namespace

host::Result<DailySwitches> readDailySwitches(host::db::Transaction& tx) {
    const host::Result<std::string> lock = read(tx, host::services::kStockLockVariable);
    if (!lock) return lock.status();
    const host::Result<std::string> daySettle = read(tx, "day_settle");
    if (!daySettle) return daySettle.status();
    return DailySwitches{*lock == "1", *daySettle == "YES"};
}

}  // namespace settlement
