#pragma once
// The settlement engine shared by the daily and the period settlement dialogs:
// the collection passes (receipts, point-of-sale sales, issues, transfers,
// stock checks, point-of-sale price differences), the valuation, the period
// carry-forward and the save, all working on one result buffer (`dw_jxc`).
//
// Every pass follows one frame: hourglass; the dialog's `f_getdate` (negative
// stops the pass); one query over its source definition; progress "init";
// each source row found in or appended to the buffer and its values added as
// they come; progress "stop". A source query that fails stops the pass with a
// message: it never reads as a source without rows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/db/transaction.h"
#include "settlement/result_buffer.h"
#include "settlement/settle_options.h"
#include "settlement/settle_range.h"

namespace host::dataview {
struct Definition;
}

namespace settlement {

class SourceRows;
class PriceLookups;

// The operator's words for a failed database statement: another
// workstation's write holding the database past the busy timeout reads as
// "busy, nothing written, repeat the run"; anything else as the database's
// own text. Take it before the failed unit of work rolls back.
inline constexpr const char* kDatabaseBusy =
    "数据库正忙（其他工作站正在写入数据），本次处理没有写入任何数据。\r\n请稍后再做一次。";
std::string databaseError(const host::db::Transaction& tx);
// A figure of warehouse `branch` and item `item` that passed the range of
// exact numbers (38 digits).
std::string overflowReason(std::string_view branch, std::string_view item);

// What the dialog running the engine gives it.
class EngineHost {
  public:
    virtual ~EngineHost() = default;
    // Re-reads the range (and period) from the dialog's fields into the
    // engine's range; a negative result stops the pass that asked.
    virtual int f_getdate() = 0;
    virtual void progressInit(const std::string& label) {}
    virtual void progressStep(const std::string& label, const host::Decimal& fraction) {}
    virtual void progressStop() {}
    virtual void hourglass(bool on) {}
    // A failure the operator must see (a source that could not be read).
    virtual void error(const std::string& text) {}
};

using DefinitionLookup =
    std::function<std::shared_ptr<const host::dataview::Definition>(const std::string& name)>;

class SettlementEngine {
  public:
    SettlementEngine(Form form, host::db::Transaction& tx, DefinitionLookup definitions,
                     EngineHost& host);
    ~SettlementEngine();

    Form form() const { return buffer_.form(); }
    ResultBuffer& buffer() { return buffer_; }
    const ResultBuffer& buffer() const { return buffer_; }
    SettleRange& range() { return range_; }
    const SettleRange& range() const { return range_; }
    SettleOptions& options() { return options_; }
    // gvar's client edition code; "vrlq" switches the period receipt and
    // transfer passes.
    void setEdition(std::string code) { edition_ = std::move(code); }

    // Empties the buffer and the run's counters: every run starts afresh.
    void startRun();

    // The collection passes: 1 done (also with nothing to add), -1 stopped.
    int f_settle_pi();
    int f_settle_pos();
    int f_settle_sm();
    int f_settle_deploy();
    int f_settle_check();
    int f_pos_dct();  // daily only

    // The valuation of the form: 1, or -1 when a lookup failed in the
    // database (the message is in lastError(); nothing may be saved).
    int f_settle_jxc();
    // Period: appends the previous period's pairs that did not move. 1, or -1
    // when the previous rows could not be read. Daily: does nothing.
    int f_befjxc_move();

    // Replaces the stored rows of the range (daily: of the day being
    // settled, see settleDaily) or period (period) by the buffer rows, in one
    // unit of work: the caller's when one is open (then it commits), else
    // its own. 1 written (own unit: committed), -1 failed with the reason in
    // lastError() (taken before the rollback); a unit of its own is rolled
    // back whole.
    int f_save_jxc();

    // A daily run's collection, valuation and save, a day at a time: for
    // every day of the range the passes (the price differences when
    // `priceDifferences`), the valuation and the save of that day's rows,
    // the buffer emptied between days, so a month holds one day's rows at a
    // time. Everything runs in the unit of work the caller holds open (one
    // moment of the database from the first read to the commit; a failure
    // leaves the stored rows as they were once the caller's unit rolls
    // back). `eachDay` sees every day's valued rows before they are saved.
    // 1 done; 0 a pass stopped the run (it told the operator); -1 failed,
    // the reason in lastError().
    int settleDaily(bool priceDifferences,
                    const std::function<void(const ResultBuffer&)>& eachDay = {});

    // The progress indicator: "init", "process", "stop" in any case.
    int f_process_bar(std::string_view flag, std::string_view label, const host::Decimal& fraction);

    // The range the passes read: the day being settled within a daily run
    // (settleDaily), else the range.
    SettleRange collectRange() const;

    // Source values that were null and were added as 0 during this run.
    long nullValues() const { return nulls_; }
    const std::string& lastError() const { return lastError_; }
    // True when the last pass that returned -1 failed (a figure beyond the
    // exact range, the reason in lastError()) rather than stopped.
    bool failed() const { return failed_; }

    // The day text "yyyy-mm-dd" of a stored date-time.
    static std::string_view dayOf(std::string_view dateTime) { return dateTime.substr(0, 10); }

  private:
    friend class PassFrame;
    std::shared_ptr<const host::dataview::Definition> definition(const std::string& name);
    int valueDaily();
    int valuePeriod();
    int valueDailyRows(PriceLookups& prices);
    int saveRows();

    host::db::Transaction& tx_;
    DefinitionLookup definitions_;
    EngineHost& host_;
    ResultBuffer buffer_;
    SettleRange range_;
    SettleOptions options_;
    std::string edition_;
    long nulls_ = 0;
    std::string lastError_;
    bool failed_ = false;
    // Within settleDaily: the day settled now, and the price lookups kept
    // for every day of the run.
    std::optional<host::Date> day_;
    std::unique_ptr<PriceLookups> runPrices_;
};

}  // namespace settlement
