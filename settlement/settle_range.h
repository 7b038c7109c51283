#pragma once
// The settlement range (`idt_from`, `idt_end`) and, for the period
// settlement, the period codes (`is_yearmonth`, `is_bef_month`), read from the
// dialog's fields by its `f_getdate`.

#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/period_code.h"

namespace settlement {

struct SettleRange {
    host::DateTime idt_from;  // the first day at 00:00:00
    host::DateTime idt_end;   // the last day at 23:59:59
    std::string is_yearmonth;
    std::string is_bef_month;

    std::string firstDay() const { return idt_from.date.toString(); }  // "yyyy-mm-dd"
    std::string lastDay() const { return idt_end.date.toString(); }
    std::string firstDayKey() const { return idt_from.date.toDayKey(); }  // "yyyymmdd"
    std::string lastDayKey() const { return idt_end.date.toDayKey(); }
};

// What reading the fields gave: an empty message when the range was set.
struct RangeCheck {
    bool ok = true;
    std::string message;
};

inline constexpr const char* kBadDateMessage = "请输入正确的结算日期！";
inline constexpr const char* kReversedRangeMessage = "开始结算日期不能晚于终止结算日期！";
inline constexpr const char* kBadPeriodMessage = "请输入正确的月结期间！";

// The range from the two date texts "yyyy-mm-dd": refused when either is no
// date or the first day is after the last.
RangeCheck readRange(std::string_view fromText, std::string_view toText, SettleRange& range);

// The period code (trimmed; yyyymm with month 01-12) and the range;
// `is_bef_month` is the period before the checked code.
RangeCheck readPeriodRange(std::string_view periodText, std::string_view fromText,
                           std::string_view toText, SettleRange& range);

// `f_bef_month`: the period before `ym` ("202401" gives "202312"); empty
// when `ym` is not a period code.
std::string f_bef_month(std::string_view ym);

}  // namespace settlement
