/*
 * Decides, statement by statement, whether a test's armed fault fires. A countdown covers all
 * statements or only a unit's, and a named table makes every write to it fail. The same calls
 * count statements for tests that measure round trips.
 */
#include "host/db/fault_injector.h"

#include "host/db/sql_text.h"

namespace host::db {

void FaultInjector::failNthStatement(int n) {
    countdown_ = n > 0 ? n : 0;
    unitOnly_ = false;
}

void FaultInjector::failNthUnitStatement(int n) {
    countdown_ = n > 0 ? n : 0;
    unitOnly_ = true;
}

void FaultInjector::failWritesTo(std::string table) {
    table_ = std::move(table);
}

void FaultInjector::countStatements() {
    counting_ = true;
    counted_ = 0;
    serverCalls_ = 0;
}

void FaultInjector::clear() {
    counting_ = false;
    countdown_ = 0;
    unitOnly_ = false;
    table_.clear();
}

bool FaultInjector::shouldFail(std::string_view sql, bool inUnit) {
    if (!armed()) return false;
    if (counting_) ++counted_;
    bool fail = false;
    // The countdown ticks only on statements it covers. With n = 2, the first covered statement
    // passes and the second fails, and the table is then not checked.
    if (countdown_ > 0 && (inUnit || !unitOnly_) && --countdown_ == 0) fail = true;
    if (!fail && !table_.empty()) {
        const std::string_view target = sql::writeTarget(sql);
        fail = !target.empty() && sql::equalsIgnoreCase(target, table_);
    }
    if (fail) {
        ++injected_;
        lastFailed_ = std::string(sql);
    }
    return fail;
}

}  // namespace host::db
