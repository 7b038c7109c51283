#pragma once
// The settlement engine shared by the daily and the period settlement dialogs:
// the collection passes (receipts, point-of-sale sales, issues, transfers,
// stock checks, point-of-sale price differences), the valuation, the period
// carry-forward and the save, all working on one result buffer (`dw_jxc`),
// and the two runs that put them in order.
//
// A run starts from one checked request (run_request.h); the passes read it
// and nothing of the dialog. Every pass follows one frame (pass_frame.h): the
// busy cursor; one query over its source definition; progress; each source
// row found in or appended to the buffer and its values posted by the
// movement rules (settle_core/movement_rules.h) as they come. A source query
// that fails fails the pass with its reason: it never reads as a source
// without rows. Every step answers with a host::Status whose message is the
// reason the operator reads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "settle_core/range_read_plan.h"
#include "settle_core/run_port.h"
#include "settlement/failures.h"
#include "settlement/result_buffer.h"
#include "settlement/run_request.h"

namespace host::dataview {
struct Definition;
}

namespace settlement {

class PriceLookups;
// How the save finds the stored rows it updates (save_statements.h).
enum class UpdateBy;
struct RunScratch;

using DefinitionLookup =
    std::function<std::shared_ptr<const host::dataview::Definition>(const std::string& name)>;
// What a run hands its caller: the buffer's valued rows (of each day, in a
// daily run) before they are saved.
using RowsSeen = std::function<void(const ResultBuffer&)>;

class SettlementEngine {
  public:
    SettlementEngine(host::db::Transaction& tx, DefinitionLookup definitions,
                     settle::RunPort& port);
    ~SettlementEngine();

    // Takes the run's request and empties the buffer and the run's counters.
    void start(RunRequest request);
    // Empties the buffer and the counters for another run of the same request.
    void startRun();
    [[nodiscard]] const RunRequest& request() const { return request_; }
    [[nodiscard]] Form form() const { return request_.form; }
    [[nodiscard]] const SettleOptions& options() const { return request_.options; }

    ResultBuffer& buffer() { return buffer_; }
    [[nodiscard]] const ResultBuffer& buffer() const { return buffer_; }

    // The daily run: for every day of the range the passes (the price
    // differences when the request asks for them), the valuation and the
    // save of that day's rows, the buffer emptied between days, so a month
    // holds one day's rows at a time. The run opens its unit of work and
    // commits it (one moment of the database from the first read to the
    // commit; a failure leaves the stored rows as they were); inside a unit
    // a caller holds open it joins that one, and the caller commits.
    // `eachDay` sees every day's valued rows.
    host::Status runDaily(const RowsSeen& eachDay = {});
    // The period run: the passes, the valuation, the carry-forward and the
    // save, in its unit of work as the daily run; `beforeSave` sees the rows.
    host::Status runPeriod(const RowsSeen& beforeSave = {});

    // The collection passes.
    host::Status collectReceipts();
    host::Status collectPointOfSale();
    host::Status collectIssues();
    host::Status collectTransfers();
    host::Status collectChecks();
    host::Status collectPriceDifferences();  // daily only
    // The five passes every run makes, in order.
    host::Status collectAll();

    // The valuation of the form; a failed lookup fails it (nothing may be
    // saved).
    host::Status value();
    // Period: appends the previous period's pairs that did not move. Daily:
    // does nothing.
    host::Status carryForward();
    // Replaces the stored rows of the range (daily: of the day being
    // settled within runDaily) or period (period) by the buffer rows, in one
    // unit of work: the caller's when one is open (then it commits), else
    // its own, rolled back whole on a failure.
    host::Status save();

    // The days the passes read: the day being settled within a daily run,
    // else the request's range.
    [[nodiscard]] settle::DayRange collectRange() const;

    // Source values that were null and were added as 0 during this run.
    [[nodiscard]] long nullValues() const { return nulls_; }

    // The day text "yyyy-mm-dd" of a stored date-time.
    static std::string_view dayOf(std::string_view dateTime) { return dateTime.substr(0, 10); }

  private:
    friend class PassFrame;
    host::Result<std::shared_ptr<const host::dataview::Definition>> definition(
        const std::string& name);
    // How the flow passes read the range they collect: one plan for all of
    // them within collectAll() (made by the first), else made for each pass.
    host::Result<const settle::RangeReadPlan*> flowPlan();
    host::Status valueDaily();
    host::Status valuePeriod();
    host::Status valueDailyRows(PriceLookups& prices);
    host::Status settleDays(const RowsSeen& eachDay);
    host::Status settleDay(host::Date day, const RowsSeen& eachDay);
    host::Status saveRows();
    // The stored rows of the range or period (on SQLite from its index
    // alone, on a server with their figures): the place among the keys read
    // of each result row's (kNotStored for a new key, kUnchanged for a row
    // stored with its figures) and of those to delete.
    host::Status readStoredKeys(std::vector<int64_t>& stored, std::vector<int64_t>& gone);
    host::Status deleteRows(const std::vector<int64_t>& gone);
    host::Status writeRows(const uint32_t* rows, size_t count, bool update);
    [[nodiscard]] UpdateBy updateBy() const;
    // The page cache of a step (run_cache.h): within a daily run, which
    // writes a day after the other and never comes back to a day's pages,
    // the daily size.
    [[nodiscard]] int cacheKib() const;
    // The period before the request's (period form).
    [[nodiscard]] std::string previousPeriodCode() const {
        return request_.period ? request_.period->previous().code() : std::string();
    }

    host::db::Transaction& tx_;
    DefinitionLookup definitions_;
    settle::RunPort& port_;
    RunRequest request_;
    ResultBuffer buffer_;
    long nulls_ = 0;
    // The flow passes' read plan (flowPlan()), kept while collectAll() runs.
    std::optional<settle::RangeReadPlan> flowPlan_;
    bool keepFlowPlan_ = false;
    // Within runDaily: the day settled now, and the price lookups kept for
    // every day of the run.
    std::optional<host::Date> day_;
    PriceLookups* runPrices_ = nullptr;
    // The daily runs' price lookups, their answers forgotten after each run
    // and their memory kept.
    std::unique_ptr<PriceLookups> keptPrices_;
    // The steps' working memory, kept with the rows' from day to day and run
    // to run.
    std::unique_ptr<RunScratch> scratch_;
};

// The system's progress function over a run's port: "init", "process",
// "stop" in any case; anything else does nothing. Always 1.
int f_process_bar(settle::RunPort& port, std::string_view flag, std::string_view label,
                  const host::Decimal& fraction);

}  // namespace settlement
