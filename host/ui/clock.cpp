/*
 * Reads the workstation's wall clock and breaks it into local date and time fields, to the whole
 * second.
 */
#include "host/ui/clock.h"

#include <chrono>
#include <ctime>

namespace host::ui {

DateTime SystemClock::now() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime at;
    // std::tm counts years from 1900 and months from 0, so both are shifted to a full year and a
    // month counted from 1.
    at.date = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    at.time = Time{local.tm_hour, local.tm_min, local.tm_sec, 0};
    return at;
}

}  // namespace host::ui
