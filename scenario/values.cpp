/*
 * Turns values into the text a scenario writes and matches them against expected cells. splitRow
 * reads an expected row, and escapeCell writes cells back with the same escapes, so a reported row
 * can be pasted in as an expected row. compareRows matches rows position by position and builds a
 * report only when something differs.
 */
#include "scenario/values.h"

#include "scenario/tokens.h"

namespace scenario {

// Null and the empty text both come out as "", so the two cannot be told apart in this form.
std::string valueText(const host::Value& value) {
    return value.isNull() ? std::string() : value.toString();
}

std::string describeValue(const host::Value& value) {
    return value.isNull() ? std::string("(null)") : value.toString();
}

// Null matches only an empty cell. A number is compared by decimal value against the trimmed cell,
// so "10" matches 10.0000, and a cell that does not parse as a number never matches. Any other
// value must equal the cell exactly, with no trimming.
bool valueMatches(const host::Value& actual, std::string_view expected) {
    if (actual.isNull()) return expected.empty();
    if (actual.isNumber()) {
        auto want = host::Decimal::parse(trim(expected));
        auto have = actual.toDecimal();
        return want && have && *want == *have;
    }
    return actual.toString() == expected;
}

// Backslash pairs are copied unresolved, so an escaped '|' never splits a cell. Each cell is
// trimmed and unescaped only when a separator or the end of the line closes it. Example: `a | b\|c
// |` gives "a", "b|c" and "", because a trailing '|' opens an empty last cell.
host::Result<std::vector<std::string>> splitRow(std::string_view line) {
    std::vector<std::string> cells;
    std::string raw;
    auto finish = [&]() -> host::Status {
        std::string_view t = trim(raw);
        // A cell written `""` is the empty text; otherwise the quotes would stay as two characters
        // of the cell.
        if (t == "\"\"") {
            cells.emplace_back();
        } else {
            auto cell = unescape(t);
            if (!cell) return cell.status();
            cells.push_back(std::move(cell).value());
        }
        raw.clear();
        return {};
    };
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end is copied alone and then fails in unescape as a trailing
        // backslash.
        if (line[i] == '\\' && i + 1 < line.size()) {
            raw += line[i];
            raw += line[++i];
        } else if (line[i] == '|') {
            if (host::Status s = finish(); !s) return s;
        } else {
            raw += line[i];
        }
    }
    if (host::Status s = finish(); !s) return s;
    return cells;
}

namespace {
// Writes the escapes that splitRow resolves, so the text of a cell splits back into the same cell.
std::string escapeCell(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '|':
                out += "\\|";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string cellsText(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + escapeCell(cells[i]);
    return out;
}

// Rows of different lengths fail before any cell is compared.
bool rowMatches(const std::vector<host::Value>& actual, const std::vector<std::string>& expected) {
    if (actual.size() != expected.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i)
        if (!valueMatches(actual[i], expected[i])) return false;
    return true;
}
}  // namespace

std::string rowText(const std::vector<host::Value>& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + escapeCell(valueText(row[i]));
    return out;
}

// Walks up to the longer of the two lists. Labels are 1-based, and expected rows give their line
// in the file. Example: with 3 actual and 2 expected rows, row 3 is reported as extra.
std::string compareRows(const std::vector<std::vector<host::Value>>& actual,
                        const std::vector<ExpectedRow>& expected, const std::string& source) {
    std::string report;
    const size_t n = std::max(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string label = "row " + std::to_string(i + 1);
        if (i >= actual.size()) {
            report += "  " + label + " (line " + std::to_string(expected[i].line) +
                      ") is missing: " + cellsText(expected[i].cells) + "\n";
        } else if (i >= expected.size()) {
            report += "  " + label + " is extra: " + rowText(actual[i]) + "\n";
        } else if (!rowMatches(actual[i], expected[i].cells)) {
            report += "  " + label + " (line " + std::to_string(expected[i].line) + ") differs:\n" +
                      "    expected: " + cellsText(expected[i].cells) + "\n" +
                      "    actual:   " + rowText(actual[i]) + "\n";
            // The count note shows when a difference comes from a missing or extra column rather
            // than from a value.
            if (actual[i].size() != expected[i].cells.size())
                report += "    (" + std::to_string(expected[i].cells.size()) + " cells expected, " +
                          source + " gives " + std::to_string(actual[i].size()) + ")\n";
        }
    }
    if (report.empty()) return report;
    // The header is added only now, because the report is known to be non-empty only after the
    // loop.
    report = source + " gives " + std::to_string(actual.size()) + " rows, " +
             std::to_string(expected.size()) + " expected\n" + report + "  actual rows:\n";
    for (const auto& row : actual) report += "    " + rowText(row) + "\n";
    if (actual.empty()) report += "    (none)\n";
    // Drops the final newline; the report always ends with one at this point.
    report.pop_back();
    return report;
}

}  // namespace scenario
