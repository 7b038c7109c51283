#include "settlement/engine.h"

#include <stdexcept>

#include "host/dataview/definition.h"
#include "host/db/busy.h"
#include "host/value/ascii.h"
#include "settlement/lookups.h"
#include "settlement/pass_frame.h"
#include "settlement/run_cache.h"

namespace settlement {

SettlementEngine::SettlementEngine(Form form, host::db::Transaction& tx,
                                   DefinitionLookup definitions, EngineHost& host)
    : tx_(tx), definitions_(std::move(definitions)), host_(host), buffer_(form) {}

SettlementEngine::~SettlementEngine() = default;

std::string databaseError(const host::db::Transaction& tx) {
    return host::db::failedBusy(tx) ? std::string(kDatabaseBusy) : tx.sqlerrtext();
}

std::string overflowReason(std::string_view branch, std::string_view item) {
    return "仓库[" + std::string(branch) + "]商品[" + std::string(item) +
           "]的数量或金额超出系统可精确计算的范围（38位数字），请检查其库存流水数据。";
}

SettleRange SettlementEngine::collectRange() const {
    SettleRange r = range_;
    if (day_) {
        r.idt_from = host::DateTime{*day_, {0, 0, 0}};
        r.idt_end = host::DateTime{*day_, {23, 59, 59}};
    }
    return r;
}

int SettlementEngine::settleDaily(bool priceDifferences,
                                  const std::function<void(const ResultBuffer&)>& eachDay) {
    startRun();
    if (host_.f_getdate() < 0) return 0;
    const host::Date first = range_.idt_from.date, last = range_.idt_end.date;
    // One set of price lookups for every day: a table read whole is read once.
    runPrices_ = std::make_unique<PriceLookups>(tx_);
    // One page cache for every day: the valuations' and saves' own caches
    // then keep its size, and the pages a day wrote are not spilled when a
    // step ends.
    RunCache cache(tx_);
    struct Reset {
        SettlementEngine& e;
        ~Reset() {
            e.day_.reset();
            e.runPrices_.reset();
        }
    } reset{*this};
    // A pass that returns -1 stopped the run (it told the operator), unless
    // a figure overflowed: that fails the run.
    auto stopped = [this](int rc) { return rc == -1; };
    auto outcome = [this] { return failed_ ? -1 : 0; };
    for (host::Date d = first; d <= last; d = d.addDays(1)) {
        day_ = d;
        buffer_.clear();
        if (stopped(f_settle_pi()) || stopped(f_settle_pos()) ||
            (priceDifferences && stopped(f_pos_dct())) || stopped(f_settle_sm()) ||
            stopped(f_settle_deploy()) || stopped(f_settle_check()))
            return outcome();
        if (f_settle_jxc() == -1) return -1;
        if (eachDay) eachDay(buffer_);
        if (f_save_jxc() == -1) return -1;
    }
    return 1;
}

void SettlementEngine::startRun() {
    buffer_.clear();
    nulls_ = 0;
    lastError_.clear();
    failed_ = false;
}

std::shared_ptr<const host::dataview::Definition> SettlementEngine::definition(
    const std::string& name) {
    auto def = definitions_ ? definitions_(name) : nullptr;
    if (!def) lastError_ = "no data view definition " + name;
    return def;
}

int SettlementEngine::f_process_bar(std::string_view flag, std::string_view label,
                                    const host::Decimal& fraction) {
    const std::string f = host::asciiLower(flag);
    if (f == "init")
        host_.progressInit(std::string(label));
    else if (f == "process")
        host_.progressStep(std::string(label), fraction);
    else if (f == "stop")
        host_.progressStop();
    return 1;
}

int SettlementEngine::f_settle_jxc() {
    return form() == Form::Daily ? valueDaily() : valuePeriod();
}

}  // namespace settlement
