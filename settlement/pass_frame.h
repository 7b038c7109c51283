#pragma once
// The frame every collection pass follows (see engine.h). Internal to the
// engine's pass files.

#include <stdexcept>
#include <string>
#include <string_view>

#include "host/dataview/definition.h"
#include "settlement/engine.h"
#include "settlement/source_rows.h"

namespace settlement {

class PassFrame {
  public:
    explicit PassFrame(SettlementEngine& engine) : e_(engine) {}
    ~PassFrame() {
        if (busy_) e_.host_.hourglass(false);
    }
    PassFrame(const PassFrame&) = delete;
    PassFrame& operator=(const PassFrame&) = delete;

    // Hourglass on, then the dialog's f_getdate: false when it stopped the pass.
    bool begin() {
        e_.host_.hourglass(true);
        busy_ = true;
        return e_.host_.f_getdate() >= 0;
    }

    // The range the pass reads (the day being settled within a daily run).
    SettleRange range() const { return e_.collectRange(); }
    Form form() const { return e_.form(); }
    const std::string& edition() const { return e_.edition_; }

    // Reads the source `view` (its SQL, or `sql` when given) with `params`
    // and calls perRow(rows) for every row, with progress. 1 done; -1 when the
    // source could not be read (the operator is told).
    template <class PerRow>
    int each(const std::string& view, const host::db::Params& params, PerRow&& perRow,
             std::string_view sql = {}) {
        std::string text(sql);
        if (text.empty()) {
            auto def = e_.definition(view);
            if (!def) return sourceFailed(view, e_.lastError_);
            text = def->sql;
        }
        // The rows are streamed and read once, so their number is not known
        // ahead: the indicator moves with the rows read, half way at
        // kHalfWay rows, nine tenths at nine times as many, and so on.
        SourceRows rows(e_.tx_, text, params);
        if (!rows.ok()) return sourceFailed(view, databaseError(e_.tx_));
        e_.f_process_bar("init", "正在初始化......", host::Decimal(0));
        long i = 0, shown = 0;
        while (rows.next()) {
            ++i;
            if ((i & 1023) == 0) {
                const long step = i * 100 / (i + kHalfWay);
                if (step != shown) {
                    shown = step;
                    e_.f_process_bar("process", "......", *host::Decimal::divide(step, 100, 2));
                }
            }
            try {
                perRow(rows);
            } catch (const std::overflow_error&) {
                // A figure beyond the exact range: the run fails, nothing is
                // saved (the caller's unit of work rolls back).
                e_.lastError_ = overflowReason(rows.text(0), rows.text(1));
                if (const int b = rows.column("branch_no"), i = rows.column("item_no");
                    b >= 0 && i >= 0)
                    e_.lastError_ = overflowReason(rows.text(b), rows.text(i));
                e_.failed_ = true;
                e_.f_process_bar("stop", "", host::Decimal(0));
                return -1;
            }
        }
        e_.nulls_ += rows.nulls();
        if (rows.failed()) {
            e_.f_process_bar("stop", "", host::Decimal(0));
            return sourceFailed(view, databaseError(e_.tx_));
        }
        e_.f_process_bar("stop", "", host::Decimal(0));
        return 1;
    }

    // The result row of a source row: daily by warehouse, item and day;
    // period by warehouse and item, a new row getting the period code.
    ResultRow& rowFor(std::string_view branch, std::string_view item, std::string_view day) {
        if (form() == Form::Daily) return e_.buffer_.findOrAppend(branch, item, day, day);
        return e_.buffer_.findOrAppend(branch, item, day, e_.range_.is_yearmonth);
    }

  private:
    int sourceFailed(const std::string& view, const std::string& why) {
        e_.lastError_ = "读取数据失败！[" + view + "]\r\n\n错误信息:" + why;
        e_.host_.error(e_.lastError_);
        return -1;
    }
    static constexpr long kHalfWay = 100000;

    SettlementEngine& e_;
    bool busy_ = false;
};

}  // namespace settlement
