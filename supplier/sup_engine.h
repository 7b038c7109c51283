#pragma once
// The supplier settlement engine: the collection passes, the carry-forward of
// the previous period (`f_befjxc_move`), the sharing of sales (`f_osup_fp`),
// the valuation (`f_settle_jxc`) and the save (`f_save_jxc`), for one
// supplier or for many suppliers at once. Each source is read with one query
// for all the suppliers of a run, and every read of a run sees one moment of
// the database (a read snapshot); sums are exact decimals; rows are found by
// integer keys.

#include <map>
#include <memory>
#include <string>

#include "host/db/transaction.h"
#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_progress.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

// The results of a run by supplier number.
using SupResults = std::map<std::string, SupResult>;

class SupEngine {
  public:
    explicit SupEngine(host::db::Transaction& tx, SupProgress* progress = nullptr)
        : tx_(tx), progress_(progress) {}

    // The eight collection passes. `results` holds one empty result per
    // supplier to settle; with one supplier its number is bound in every
    // query, with several each source is read once for all of them. Starts
    // the run's data (the item master, the codes) and hands it the receipts
    // and sales the sharing needs from the same reads. 1, or -1 when a read
    // failed (nothing else is done; lastError() tells why).
    int collect(const SupPeriod& period, const SupOptions& options, SupResults& results);

    // The previous period's closing quantity, amount and average price as the
    // opening of the current rows; rows with a closing quantity and no
    // movement are appended. 1 or -1 (read failed).
    int f_befjxc_move(const SupPeriod& period, SupResults& results);

    // Replaces the supplier's stored rows of the period with `result` and
    // stamps the supplier's last settlement date (`other3`) with the end of
    // the range, in one transaction: 1 committed, -1 rolled back whole.
    int f_save_jxc(const SupPeriod& period, const SupResult& result);

    // Collection, carry-forward, sharing and valuation of every result, in
    // this order, all read in one snapshot of the database (ended before it
    // returns: the saves come after it). 1, or -1 with lastError() (a
    // number too large for a decimal stops the run with its reason).
    int compute(const SupPeriod& period, const SupOptions& options, SupResults& results);

    const std::string& lastError() const { return lastError_; }
    // The data of the last run (collect or compute).
    const RunData* data() const { return data_.get(); }

  private:
    int fail();
    int computeInSnapshot(const SupPeriod& period, const SupOptions& options, SupResults& results);
    host::db::Transaction& tx_;
    SupProgress* progress_;
    std::string lastError_;
    std::unique_ptr<RunData> data_;
};

}  // namespace supplier
