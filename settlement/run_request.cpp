/*
 * Turns the dialog's day and period texts into a checked RunRequest, or into a refusal that
 * carries the operator's message. readRange is the shared gate: daily and forPeriod both build
 * their day range through it, and forPeriod first parses the period code and then gives that
 * period the typed range. ruleForm maps the finished request to the movement rules' form code.
 */
#include "settlement/run_request.h"

#include <utility>

namespace settlement {

host::Result<settle::DayRange> readRange(std::string_view fromText, std::string_view toText) {
    auto from = settle::parseDay(fromText);
    auto to = settle::parseDay(toText);
    // Both texts are parsed before either is judged, so an unreadable text is reported as a bad
    // date even when the order would also be wrong.
    if (!from || !to) return host::Status::refusal(kBadDateMessage);
    auto range = settle::DayRange::of(*from, *to);
    // An empty result from DayRange::of is the first day after the last; equal days pass.
    if (!range) return host::Status::refusal(kReversedRangeMessage);
    return *range;
}

host::Result<RunRequest> RunRequest::daily(std::string_view fromText, std::string_view toText,
                                           SettleOptions options, std::string edition,
                                           bool priceDifferences) {
    auto range = readRange(fromText, toText);
    if (!range) return range.status();
    RunRequest r;
    r.form = Form::Daily;
    r.range = *range;
    r.options = std::move(options);
    r.edition = std::move(edition);
    r.priceDifferences = priceDifferences;
    return r;
}

host::Result<RunRequest> RunRequest::forPeriod(std::string_view periodText,
                                               std::string_view fromText, std::string_view toText,
                                               SettleOptions options, std::string edition) {
    auto period = settle::Period::parse(periodText);
    // The period code is checked before the dates, so a bad code is reported even when the dates
    // are bad too.
    if (!period) return host::Status::refusal(kBadPeriodMessage);
    auto range = readRange(fromText, toText);
    if (!range) return range.status();
    RunRequest r;
    r.form = Form::Period;
    r.range = *range;
    // The period takes the typed range rather than one derived from its code.
    r.period = period->withRange(*range);
    r.options = std::move(options);
    r.edition = std::move(edition);
    return r;
}

uint8_t RunRequest::ruleForm() const {
    if (form == Form::Daily) return settle::kDaily;
    // The edition only matters in the period form; a daily run is kDaily whatever its edition.
    return edition == "vrlq" ? settle::kPeriodEdition : settle::kPeriod;
}

}  // namespace settlement
