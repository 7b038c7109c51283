#pragma once
// The item-code repair's reads and writes: over a range of days, item codes
// of the point-of-sale day sums (pos_t_daysum) and the stock flow (ic_t_flow)
// that match no item master code exactly but one when letter case is ignored
// are rewritten to that master code (the first in the master's order). The
// rows come from the repair's definitions (st_d_checkitemno_info, _pos,
// _flow). Each step answers the database's failure in the operator's words:
// a read that fails is never taken for a table without rows.
//
// A rewrite never collides with a stored key: when a day sum would take the
// key (warehouse, item, day) of another row, the conflicts are listed and
// the day sums stay unchanged; the stock flow is still repaired.

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/datetime.h"
#include "host/value/status.h"
#include "settlement/engine.h"

namespace settlement {

class ItemCodeRepair {
  public:
    // One row whose code is rewritten: its key as read (old code included)
    // and the master code it takes.
    struct Change {
        std::vector<host::Value> key;
        std::string newCode;
    };
    // The day sums' rewrites, or the lines naming the rewrites that would
    // meet a stored key ("仓库 000001 日期 20240302：Abc01 → ABC01"), in which
    // case none is made.
    struct DaySumPlan {
        std::vector<Change> changes;
        std::vector<std::string> conflicts;
    };

    ItemCodeRepair(host::db::Transaction& tx, DefinitionLookup definitions)
        : tx_(tx), definitions_(std::move(definitions)) {}

    // Reads the item master's codes; false when it holds none (nothing to
    // repair against).
    host::Result<bool> readMaster();
    // The day sums from `from` to `to` (days compared as "yyyymmdd").
    host::Result<DaySumPlan> planDaySums(const host::DateTime& from, const host::DateTime& to);
    // The stock flow rows stamped from `from` to `to`; the serial alone is
    // unique, so no rewrite can collide.
    host::Result<std::vector<Change>> flowChanges(const host::DateTime& from,
                                                  const host::DateTime& to);
    // Each writes its changes in one unit of work of its own, rolled back
    // whole on a failure (the failure keeps the database's code); nothing to
    // write is success.
    host::Status saveDaySums(const std::vector<Change>& changes);
    host::Status saveFlow(const std::vector<Change>& changes);

  private:
    // The code a row's code becomes; empty when it stays.
    [[nodiscard]] std::string repaired(const std::string& code) const;
    // The SELECT of one of the repair's definitions.
    host::Result<std::string> selectOf(const char* view) const;
    // The rows of `view` bound with `params` whose code (column `codeColumn`)
    // is rewritten.
    host::Result<std::vector<Change>> changesOf(const char* view, const host::db::Params& params,
                                                size_t codeColumn);
    // The changes written, then each of `goneKeyDays` marked as a day whose
    // sums may hold a key no till line has, in one unit of work.
    host::Status save(const char* update, const std::vector<Change>& changes,
                      const std::vector<const char*>& keyNames,
                      const std::set<std::string>& goneKeyDays = {});

    host::db::Transaction& tx_;
    DefinitionLookup definitions_;
    // The master codes: exact ones, and for each upper-cased code the first
    // master code in ascending order.
    std::set<std::string, std::less<>> exact_;
    std::unordered_map<std::string, std::string> byUpper_;
};

}  // namespace settlement
