#pragma once
// The frame every collection pass follows (see engine.h), and the pass's
// movement rules compiled to the buffer's columns. Internal to the engine's
// pass files.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dataview/definition.h"
#include "host/ui/busy_scope.h"
#include "settle_core/movement_rules.h"
#include "settle_core/range_read_plan.h"
#include "settlement/engine.h"
#include "settlement/grouped_source.h"
#include "settlement/pass_sources.h"
#include "settlement/source_rows.h"

namespace settlement {

// The rules of one pass of the stock ledger for the run's form, their
// columns found once.
class PassRules {
  public:
    PassRules(settle::Pass pass, uint8_t form);
    // Posts the movement (quantity `q`, amount `a`) to the row by the first
    // rule that takes its letter and direction; a null column stays null.
    void post(ResultRow& row, char letter, char direction, const host::Decimal& q,
              const host::Decimal& a) const {
        for (const Compiled& c : rules_) {
            if (!c.rule->takes(letter, direction)) continue;
            for (int i = 0; i < c.rule->count; ++i) {
                const host::Decimal& v = c.amount[i] ? a : q;
                if (c.rule->sign > 0)
                    row[c.column[i]].add(v);
                else
                    row[c.column[i]].subtract(v);
            }
            return;
        }
    }

  private:
    struct Compiled {
        const settle::MovementRule* rule;
        NumCol column[4];
        bool amount[4];
    };
    std::vector<Compiled> rules_;
};

class PassFrame {
  public:
    PassFrame(SettlementEngine& engine, settle::Pass pass)
        : e_(engine),
          busy_(engine.port_),
          pass_(pass),
          ruleForm_(engine.request_.ruleForm()),
          rules_(pass, ruleForm_) {}
    PassFrame(const PassFrame&) = delete;
    PassFrame& operator=(const PassFrame&) = delete;

    // The days the pass reads (the day being settled within a daily run).
    [[nodiscard]] settle::DayRange range() const { return e_.collectRange(); }
    [[nodiscard]] Form form() const { return e_.form(); }
    [[nodiscard]] const RunRequest& request() const { return e_.request_; }
    [[nodiscard]] const PassRules& rules() const { return rules_; }
    // The source definition the pass's rules name for the run's form.
    [[nodiscard]] std::string source() const { return std::string(passSource(pass_, ruleForm_)); }
    // The arguments of a stock-flow source: the days the pass reads and the
    // movements of the movement table it counts.
    [[nodiscard]] host::db::Params flowArguments() const {
        const settle::DayRange r = range();
        return {{"ad_from", host::Value(r.from())},
                {"ad_to", host::Value(r.to())},
                {"as_moves", host::Value(passMovementCodes(pass_, ruleForm_))}};
    }

    // Reads the pass's stock-flow source with its arguments, the range read
    // as the run's plan for it says (settle_core/range_read_plan.h), and
    // calls perRow(rows) for every row as each() does.
    template <class PerRow>
    host::Status eachFlowRow(PerRow&& perRow) {
        const std::string view = source();
        host::Result<const settle::RangeReadPlan*> plan = e_.flowPlan();
        if (!plan) return sourceFailed(view, databaseFailure(plan.status()).message());
        return each(view, flowArguments(), std::forward<PerRow>(perRow), {}, *plan);
    }

    // The statement that reads the source `view` grouped by the engine,
    // made by `make` (grouped_source.h) of the source's SQL and the columns
    // its statement gives; "" when the engine's sums are not exact (SQLite's
    // are floating point), in the daily form, or when the source cannot be
    // grouped: then the pass reads it row by row. A daily run reads a day
    // at a time, whose movements of one warehouse, item and letter are
    // mostly one or two: grouping them costs the server more than sending
    // them (docs/performance.md).
    template <class Make>
    host::Result<std::string> groupedStatement(const std::string& view, Make&& make) {
        if (!e_.tx_.exactSums() || form() == Form::Daily) return std::string();
        auto def = e_.definition(view);
        if (!def) return sourceFailed(view, def.message());
        host::db::Statement source = e_.tx_.prepare((*def)->sql);
        if (!source.valid()) return sourceFailed(view, databaseFailure(e_.tx_).message());
        std::vector<SourceColumn> columns;
        columns.reserve(static_cast<size_t>(source.columnCount()));
        for (int i = 0; i < source.columnCount(); ++i)
            columns.push_back({source.columnName(i), source.columnDeclaredType(i)});
        std::optional<std::string> sql = make((*def)->sql, columns, /*byDay=*/false);
        return sql ? std::move(*sql) : std::string();
    }

    // Reads the source `view` (its SQL, or `sql` when given) with `params`
    // and calls perRow(rows) for every row, with progress; with a `plan`, as
    // the plan says. A source that could not be read fails the pass, naming
    // it; a figure beyond the exact range fails it naming the warehouse and
    // item.
    template <class PerRow>
    host::Status each(const std::string& view, const host::db::Params& params, PerRow&& perRow,
                      std::string_view sql = {}, const settle::RangeReadPlan* plan = nullptr) {
        std::string text(sql);
        if (text.empty()) {
            auto def = e_.definition(view);
            if (!def) return sourceFailed(view, def.message());
            text = (*def)->sql;
        }
        SourceRows rows(e_.tx_, text, params, plan);
        if (!rows.ok()) return sourceFailed(view, databaseFailure(e_.tx_).message());
        settle::StreamProgress progress(&e_.port_, "......");
        while (rows.next()) {
            progress.row();
            try {
                perRow(rows);
            } catch (const std::overflow_error&) {
                // The run fails, nothing is saved (the caller's unit of work
                // rolls back).
                const int b = rows.column("branch_no"), i = rows.column("item_no");
                return b >= 0 && i >= 0 ? overflowFailure(rows.text(b), rows.text(i))
                                        : overflowFailure(rows.text(0), rows.text(1));
            }
        }
        e_.nulls_ += rows.nulls();
        if (rows.failed()) return sourceFailed(view, databaseFailure(e_.tx_).message());
        return {};
    }

    // The result row of a source row: daily by warehouse, item and day;
    // period by warehouse and item, a new row getting the period code.
    ResultRow& rowFor(std::string_view branch, std::string_view item, std::string_view day) {
        if (form() == Form::Daily) return e_.buffer_.findOrAppend(branch, item, day, day);
        return e_.buffer_.findOrAppend(branch, item, day, e_.request_.period->code());
    }

  private:
    static host::Status sourceFailed(const std::string& view, const std::string& why) {
        return host::Status::failure(std::string(kSourceUnread) + "[" + view +
                                     "]\r\n\n错误信息:" + why);
    }

    SettlementEngine& e_;
    host::ui::BusyScope busy_;
    settle::Pass pass_;
    uint8_t ruleForm_;
    PassRules rules_;
};

}  // namespace settlement
