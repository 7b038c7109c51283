#pragma once
// What one settlement run settles, checked once before it starts: the form,
// the days, the period (period form), the valuation options, the client
// edition and whether the till's price differences are collected. The
// dialogs make it from their fields; the engine's passes read it and nothing
// else of the dialog.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/status.h"
#include "settle_core/movement_rules.h"
#include "settle_core/period.h"
#include "settlement/result_buffer.h"
#include "settlement/settle_options.h"

namespace settlement {

inline constexpr const char* kBadDateMessage = "请输入正确的结算日期！";
inline constexpr const char* kReversedRangeMessage = "开始结算日期不能晚于终止结算日期！";
inline constexpr const char* kBadPeriodMessage = "请输入正确的月结期间！";

struct RunRequest {
    Form form = Form::Daily;
    settle::DayRange range;
    // The period form's period; its range is `range` (a period need not be
    // a calendar month).
    std::optional<settle::Period> period;
    SettleOptions options;
    // gvar's client edition code; "vrlq" switches the period receipt and
    // transfer passes.
    std::string edition;
    // Daily: the till's price differences are collected too.
    bool priceDifferences = false;

    // The daily run of the two date texts "yyyy-mm-dd": refused when either
    // is no date or the first day is after the last. Made whole: the options,
    // the edition and the price differences are given here, and nothing of
    // the request is changed after it was checked.
    static host::Result<RunRequest> daily(std::string_view fromText, std::string_view toText,
                                          SettleOptions options = {}, std::string edition = {},
                                          bool priceDifferences = false);
    // The period run of the code (trimmed; "yyyymm", month 01-12) and the
    // two date texts.
    static host::Result<RunRequest> forPeriod(std::string_view periodText,
                                              std::string_view fromText, std::string_view toText,
                                              SettleOptions options = {}, std::string edition = {});

    // The period code ("" in the daily form).
    [[nodiscard]] std::string periodCode() const { return period ? period->code() : std::string(); }
    // The movement rules' form of the run (settle::Forms).
    [[nodiscard]] uint8_t ruleForm() const;
};

// The day range of two date texts, or the operator's message.
host::Result<settle::DayRange> readRange(std::string_view fromText, std::string_view toText);

}  // namespace settlement
