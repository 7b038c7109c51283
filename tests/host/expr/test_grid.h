/*
 * Holds rows of Values in memory and answers the Scope column lookup and RowContext row queries
 * that expressions are evaluated against. Rows are 1-based: addRow appends a row with one default
 * Value per column and returns its number, which set, column and aggregateRows all take. The
 * public fields let a test set edit text, grouping, page size and current row before evaluating.
 * The helpers build decimals, compare values and print them for failure messages.
 */
#pragma once
// A small in-memory grid for expression tests: named columns, typed rows,
// groups by one column and pages of a fixed size.

#include <string>
#include <vector>

#include "host/expr/expression.h"
#include "host/expr/lexer.h"

namespace host::expr::testing {

class TestGrid : public Scope, public RowContext {
  public:
    explicit TestGrid(std::vector<std::string> columns) : columns_(std::move(columns)) {}

    long addRow() {
        rows_.emplace_back(columns_.size());
        return static_cast<long>(rows_.size());
    }
    void set(long row, const std::string& name, Value v) {
        rows_.at(row - 1).at(static_cast<size_t>(columnIndex(name))) = std::move(v);
    }

    int columnIndex(std::string_view name) const override {
        for (size_t i = 0; i < columns_.size(); ++i) {
            // The stored column name is lowered before it is compared; no match gives -1.
            if (sameName(name, lowerAscii(columns_[i]))) return static_cast<int>(i);
        }
        return -1;
    }

    Value column(int index, long row) const override {
        return rows_.at(row - 1).at(static_cast<size_t>(index));
    }
    long rowCount() const override { return static_cast<long>(rows_.size()); }

    // Group 1: consecutive rows with the same value in `groupColumn`.
    // Page: consecutive blocks of `pageSize` rows.
    std::pair<long, long> aggregateRows(AggregateRange range, int level, long row) const override {
        if (range == AggregateRange::Page) {
            // With pageSize 2, row 4 gives (3/2)*2+1 = 3, so the page is rows 3 to 4; the last
            // page is cut at rowCount.
            long first = (row - 1) / pageSize * pageSize + 1;
            return {first, std::min(first + pageSize - 1, rowCount())};
        }
        if (range == AggregateRange::Group && !groupColumn.empty()) {
            int g = columnIndex(groupColumn);
            // Widens outward while neighbours equal this row's value: with x,a,a,b in rows 1 to 4,
            // row 3 gives {2,3}.
            long first = row, last = row;
            while (first > 1 && column(g, first - 1) == column(g, row)) --first;
            while (last < rowCount() && column(g, last + 1) == column(g, row)) ++last;
            return {first, last};
        }
        // Any other range, and Group with no groupColumn, cover every row.
        return {1, rowCount()};
    }

    std::optional<std::string> editText() const override { return edit; }
    Value displayValue(int index, long row) const override {
        Value v = column(index, row);
        // A null passes through unchanged.
        return v.isNull() ? v : Value("name of " + v.toString());
    }
    // A fixed moment keeps date results repeatable.
    DateTime now() const override { return DateTime{Date{2024, 3, 15}, Time{10, 20, 30, 0}}; }
    long currentRow() const override { return current; }

    std::optional<std::string> edit;
    std::string groupColumn;
    long pageSize = 2;
    long current = 1;

  private:
    std::vector<std::string> columns_;
    std::vector<std::vector<Value>> rows_;
};

inline Value dec(const char* text) {
    return Value(*Decimal::parse(text));
}

// Same value: numbers by value (integer or decimal), everything else exactly.
inline bool sameValue(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return Value::compare(a, b) == 0;
    return a == b;
}

inline std::string show(const Value& v) {
    if (v.isNull()) return "null";
    return std::string(toString(v.type())) + " " + v.toString();
}

}  // namespace host::expr::testing
