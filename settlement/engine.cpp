/*
 * Puts the engine's steps in order for its two runs. runDaily walks each day of the range through
 * settleDay (collect, value, save that day only). runPeriod collects the whole range once, values
 * it, carries it forward and saves it. While day_ is set, collectRange and therefore the shared
 * flow plan cover that day alone. Price lookups and scratch memory outlive days and runs, and
 * scope-exit guards clear the per-day state on every return.
 */
#include "settlement/engine.h"

#include "host/dataview/definition.h"
#include "host/db/transaction.h"
#include "host/value/ascii.h"
#include "host/value/scope_exit.h"
#include "settlement/lookups.h"
#include "settlement/run_cache.h"
#include "settlement/run_scratch.h"

namespace settlement {

SettlementEngine::SettlementEngine(host::db::Transaction& tx, DefinitionLookup definitions,
                                   settle::RunPort& port)
    : tx_(tx),
      definitions_(std::move(definitions)),
      port_(port),
      scratch_(std::make_unique<RunScratch>()) {}

SettlementEngine::~SettlementEngine() = default;

void SettlementEngine::start(RunRequest request) {
    request_ = std::move(request);
    startRun();
}

void SettlementEngine::startRun() {
    buffer_.reset(request_.form);
    nulls_ = 0;
}

int SettlementEngine::cacheKib() const {
    return runPrices_ ? RunCache::kDailyKib : RunCache::kKib;
}

settle::DayRange SettlementEngine::collectRange() const {
    return day_ ? settle::DayRange::day(*day_) : request_.range;
}

host::Status SettlementEngine::collectAll() {
    // The flow passes read the range by one plan, made as the first of them
    // reads: the range's rows as this unit of work sees them.
    flowPlan_.reset();
    // The plan is shared only inside this loop, since flowPlan() builds a new one per call
    // whenever keepFlowPlan_ is false. The guard clears both on every return, failed or not, so a
    // later day or run never reads an old plan.
    keepFlowPlan_ = true;
    const host::ScopeExit forget([this] {
        keepFlowPlan_ = false;
        flowPlan_.reset();
    });
    // In a daily run that asks for price differences, they run just before issues: receipts, point
    // of sale, price differences, issues, transfers, checks.
    for (auto pass : {&SettlementEngine::collectReceipts, &SettlementEngine::collectPointOfSale,
                      &SettlementEngine::collectIssues, &SettlementEngine::collectTransfers,
                      &SettlementEngine::collectChecks}) {
        // The price differences follow the till's sales in a daily run.
        if (pass == &SettlementEngine::collectIssues && form() == Form::Daily &&
            request_.priceDifferences)
            if (host::Status s = collectPriceDifferences(); !s) return s;
        if (host::Status s = (this->*pass)(); !s) return s;
    }
    return {};
}

host::Status SettlementEngine::settleDay(host::Date day, const RowsSeen& eachDay) {
    day_ = day;
    // Each day starts from an empty buffer, so only that day's rows are valued and saved.
    buffer_.clear();
    if (host::Status s = collectAll(); !s) return s;
    if (host::Status s = value(); !s) return s;
    if (eachDay) eachDay(buffer_);
    return save();
}

host::Status SettlementEngine::runDaily(const RowsSeen& eachDay) {
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure(tx_);
    if (host::Status s = settleDays(eachDay); !s) return s;
    if (!unit.commit()) return databaseFailure(tx_);
    return {};
}

host::Status SettlementEngine::settleDays(const RowsSeen& eachDay) {
    // The null counter is zeroed once for the whole range, so nullValues() sums every day of the
    // run.
    startRun();
    // One set of price lookups for every day: a table read whole is read once.
    if (!keptPrices_) keptPrices_ = std::make_unique<PriceLookups>(tx_);
    keptPrices_->forget();
    // This is set before the cache is built: cacheKib() gives the daily size only while runPrices_
    // is non-null.
    runPrices_ = keptPrices_.get();
    // One page cache for every day: the valuations' and saves' own caches
    // then keep its size, and the pages a day wrote are not spilled when a
    // step ends.
    RunCache cache(tx_, cacheKib());
    // On success or failure, day_ and runPrices_ are cleared, so collectRange() falls back to the
    // request's range and later steps take the ordinary cache size.
    const host::ScopeExit reset([this] {
        day_.reset();
        runPrices_ = nullptr;
        keptPrices_->forget();
    });
    // Both ends of the range are included. The first failing day stops the loop, and runDaily then
    // returns before its commit.
    for (host::Date d = request_.range.firstDay(); d <= request_.range.lastDay(); d = d.addDays(1))
        if (host::Status s = settleDay(d, eachDay); !s) return s;
    return {};
}

host::Status SettlementEngine::runPeriod(const RowsSeen& beforeSave) {
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure(tx_);
    startRun();
    if (host::Status s = collectAll(); !s) return s;
    if (host::Status s = value(); !s) return s;
    if (host::Status s = carryForward(); !s) return s;
    if (beforeSave) beforeSave(buffer_);
    if (host::Status s = save(); !s) return s;
    if (!unit.commit()) return databaseFailure(tx_);
    return {};
}

host::Result<std::shared_ptr<const host::dataview::Definition>> SettlementEngine::definition(
    const std::string& name) {
    // A missing lookup function fails like an unknown name, with the name in the message.
    auto def = definitions_ ? definitions_(name) : nullptr;
    if (!def) return host::Status::failure("no data view definition " + name);
    return def;
}

host::Result<const settle::RangeReadPlan*> SettlementEngine::flowPlan() {
    // Inside collectAll the first call builds the plan and later passes reuse it.
    if (!keepFlowPlan_ || !flowPlan_) {
        host::Result<settle::RangeReadPlan> plan =
            settle::RangeReadPlan::make(tx_, collectRange(), &scratch_->flowRowIds);
        if (!plan) return plan.status();
        flowPlan_ = std::move(*plan);
    }
    return &*flowPlan_;
}

host::Status SettlementEngine::value() {
    return form() == Form::Daily ? valueDaily() : valuePeriod();
}

int f_process_bar(settle::RunPort& port, std::string_view flag, std::string_view label,
                  const host::Decimal& fraction) {
    // The flag is lowercased first, so "INIT" or "Process" are taken as well.
    const std::string f = host::asciiLower(flag);
    if (f == "init")
        port.progressInit(std::string(label));
    else if (f == "process")
        port.progressStep(std::string(label), fraction);
    else if (f == "stop")
        port.progressStop();
    return 1;
}

}  // namespace settlement
