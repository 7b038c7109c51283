#pragma once
// The supplier settlement engine: the collection passes, the carry-forward of
// the previous period, the sharing of sales, the valuation and the save, for
// one supplier or for many suppliers at once, and the two runs that put them
// in order. Each source is read with one query for all the suppliers of a
// run, and every read of a run sees one moment of the database (a read
// snapshot); sums are exact decimals; rows are found by integer keys. Every
// step answers a host::Status whose message is the reason the operator reads.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "settle_core/period.h"
#include "settle_core/run_port.h"
#include "supplier/sup_options.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"
#include "supplier/sup_sources.h"
#include "supplier/sup_unstored.h"

namespace supplier {

// The results of a run by supplier number.
using SupResults = std::map<std::string, SupResult>;

// Told before each supplier of a run of several is saved: its place (1..count)
// among `count` suppliers, and its number.
using SupplierSaving = std::function<void(size_t place, size_t count, const std::string& supNo)>;

class SupEngine {
  public:
    // `definitions` finds the sources' data view definitions (st_d_sup_src_*).
    SupEngine(host::db::Transaction& tx, DefinitionLookup definitions,
              settle::RunPort* port = nullptr)
        : tx_(tx), definitions_(std::move(definitions)), port_(port ? port : &quiet_) {}

    // The run of one supplier: computed in one snapshot of the database, then
    // saved in a unit of work of its own; a failure leaves the stored rows as
    // they were. `result` holds the supplier's rows afterwards.
    host::Status runOne(const settle::Period& period, const SupOptions& options,
                        const std::string& supNo, SupResults& results);
    // The run of every supplier of `suppliers`: every source read once for all
    // of them in one snapshot, which ends before the save; then the period's
    // stored result replaced whole by saveAll. A failure anywhere leaves the
    // period's stored rows and the suppliers' stamps as they were.
    host::Status runAll(const settle::Period& period, const SupOptions& options,
                        const std::vector<std::string>& suppliers, SupResults& results,
                        const SupplierSaving& saving = {});

    // The eight collection passes. `results` holds one empty result per
    // supplier to settle; with one supplier its number is bound in every
    // query (unless runAll settles a list of one), with several each source
    // is read once for all of them. Starts
    // the run's data (the item master, the codes) and hands it the receipts
    // and sales the sharing needs from the same reads.
    host::Status collect(const settle::Period& period, const SupOptions& options,
                         SupResults& results);

    // The previous period's closing quantity, amount and average price as the
    // opening of the current rows; rows with a closing quantity and no
    // movement are appended.
    host::Status carryForward(const settle::Period& period, SupResults& results);

    // Replaces the supplier's stored rows of the period with `result` and
    // stamps the supplier's last settlement date (`other3`) with the end of
    // the range, in one unit of work, rolled back whole on a failure.
    host::Status save(const settle::Period& period, const SupResult& result);

    // Replaces every stored row of the period, of every party (those no
    // longer in the list included), with the results of `suppliers`, saved
    // in the order given (`saving` told before each), and stamps each
    // listed supplier's last settlement date, in one unit of work that is
    // committed only once every listed supplier is written and rolled back
    // whole on a failure. An empty list leaves the period without rows.
    // The parties whose rows of the period went without new ones (not in
    // the list) are kept for the closing message (removedParties).
    host::Status saveAll(const settle::Period& period, const std::vector<std::string>& suppliers,
                         const SupResults& results, const SupplierSaving& saving = {});

    // Collection, carry-forward, sharing and valuation of every result, in
    // this order, all read in one snapshot of the database (ended before it
    // returns: the saves come after it). A number too large for a decimal
    // stops the run with its reason.
    host::Status compute(const settle::Period& period, const SupOptions& options,
                         SupResults& results);

    // The data of the last run (collect or compute).
    [[nodiscard]] const RunData* data() const { return data_.get(); }
    // The sales of the last compute() that no run can store (sup_unstored.h):
    // with several suppliers (or runAll) of every warehouse and item sold,
    // with one of that supplier's warehouses and items.
    [[nodiscard]] const std::vector<UnstoredShare>& unstored() const { return unstored_; }
    // The parties outside the list whose stored rows of the period the last
    // saveAll deleted, by party number, with their number of rows.
    struct RemovedRows {
        std::string party;
        long rows = 0;
    };
    [[nodiscard]] const std::vector<RemovedRows>& removedParties() const { return removed_; }

  private:
    host::Status databaseFailure() const;
    // Inserts the rows of `result` and stamps its supplier, inside the
    // caller's unit of work.
    host::Status writeResult(const settle::Period& period, const SupResult& result);
    host::Status computeInSnapshot(const settle::Period& period, const SupOptions& options,
                                   SupResults& results);
    // The parties outside `suppliers` with stored rows of the period
    // (removed_), read in saveAll's unit before they are deleted.
    host::Status readRemovedParties(const settle::Period& period,
                                    const std::vector<std::string>& suppliers);
    host::db::Transaction& tx_;
    DefinitionLookup definitions_;
    SourceStatements statements_;  // of the last collect()
    bool oneSupplier_ = false;     // the last collect() read one supplier's sources
    bool everySupplier_ = false;   // runAll: every source read whole, whatever the list
    settle::RunPort quiet_;        // the port of a run that shows nothing
    settle::RunPort* port_;
    std::unique_ptr<RunData> data_;
    std::vector<UnstoredShare> unstored_;
    std::vector<RemovedRows> removed_;
};

}  // namespace supplier
