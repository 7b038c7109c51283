#pragma once
// The supplier settlement engine: the collection passes, the carry-forward of
// the previous period (`f_befjxc_move`), the sharing of sales (`f_osup_fp`),
// the valuation (`f_settle_jxc`) and the save (`f_save_jxc`), for one
// supplier or for many suppliers at once. Each source is read with one query
// for all the suppliers of a run; sums are exact decimals; rows are found by
// key.

#include <map>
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
    // query, with several each source is read once for all of them. 1, or
    // -1 when a read failed (nothing else is done; lastError() tells why).
    // With `feed`, the receipts and sales the sharing needs are handed to it
    // from the same reads.
    int collect(const SupPeriod& period, const SupOptions& options, SupResults& results,
                RunData* feed = nullptr);

    // The previous period's closing quantity, amount and average price as the
    // opening of the current rows; rows with a closing quantity and no
    // movement are appended. 1 or -1 (read failed).
    int f_befjxc_move(const SupPeriod& period, SupResults& results);

    // Replaces the supplier's stored rows of the period with `result` and
    // stamps the supplier's last settlement date (`other3`) with the end of
    // the range, in one transaction: 1 committed, -1 rolled back whole.
    int f_save_jxc(const SupPeriod& period, const SupResult& result);

    // Collection, carry-forward, sharing and valuation of every result, in
    // this order. 1 or -1.
    int compute(const SupPeriod& period, const SupOptions& options, SupResults& results);

    const std::string& lastError() const { return lastError_; }

  private:
    int fail();
    host::db::Transaction& tx_;
    SupProgress* progress_;
    std::string lastError_;
};

}  // namespace supplier
