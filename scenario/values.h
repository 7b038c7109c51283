#pragma once
// How scenario files write values and compare them with what the system
// holds: null is written as empty text; numbers compare as exact numbers
// (10 matches 10.0000); everything else compares as text. Expected rows of
// a query are cells separated by '|'.

#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace scenario {

// The value as a scenario writes it: "" for null, numbers in their
// shortest plain form, dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss".
std::string valueText(const host::Value& value);
// For reports: the text, or "(null)".
std::string describeValue(const host::Value& value);

// True when `actual` is what `expected` writes: a number equal in value to
// the expected number, or the same text.
bool valueMatches(const host::Value& actual, std::string_view expected);

// Splits an expected row "a | b|c" into trimmed cells; "\|" is a '|' inside
// a cell, the escapes \n \t \r \\ work, and a cell "" is the empty text.
// The failure names a bad escape.
host::Result<std::vector<std::string>> splitRow(std::string_view line);

// The row as an expected line would write it (cells joined by '|', '|' and
// line breaks escaped).
std::string rowText(const std::vector<host::Value>& row);

struct ExpectedRow {
    int line = 0;  // where the row is written
    std::vector<std::string> cells;
};

// Compares rows in order. Empty when they match; otherwise a report of
// each differing, missing and extra row followed by the actual rows, ready
// to paste into the scenario.
// `source` names what gave the rows in the report ("the query").
std::string compareRows(const std::vector<std::vector<host::Value>>& actual,
                        const std::vector<ExpectedRow>& expected,
                        const std::string& source = "the query");

}  // namespace scenario
