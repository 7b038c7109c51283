/*
 * Reads rows from one prepared statement. The constructor prepares the statement, binds its
 * parameters and records lower-cased column names. next() steps the statement and, with a read
 * plan, rebinds and reruns it for each further span, while the accessors read columns of the
 * current row. number() counts empty values in nulls_ and throws when a value is a number too
 * large for a decimal.
 */
#include "settlement/source_rows.h"

#include <stdexcept>
#include <string>

#include "host/db/sql_code.h"
#include "host/value/ascii.h"

namespace settlement {

SourceRows::SourceRows(host::db::Transaction& tx, std::string_view sql,
                       const host::db::Params& params, const settle::RangeReadPlan* plan)
    : stmt_(tx.prepare(plan ? plan->statement(sql) : std::string(sql))), plan_(plan) {
    // A statement that fails to prepare leaves ok_ false, so next() returns false at once.
    if (!stmt_.valid()) return;
    stmt_.reset();
    for (const auto& [name, value] : params) {
        // A leading colon is added when missing, e.g. "ym" looks up ":ym". A name the statement
        // does not use (index 0 or less) is skipped, not treated as an error.
        std::string key = name.empty() || name[0] == ':' ? name : ":" + name;
        int index = stmt_.parameterIndex(key);
        if (index > 0) stmt_.bind(index, value);
    }
    if (plan_) {
        // With a plan, the first span is bound before any step. A plan of zero runs marks the
        // reader done at once; without a plan, runs_ stays 1.
        runs_ = plan_->runs();
        plan_->bindRun(stmt_, 0);
    }
    done_ = runs_ == 0;
    const int n = stmt_.columnCount();
    for (int i = 0; i < n; ++i) names_.push_back(host::asciiLower(stmt_.columnName(i)));
    ok_ = true;
}

bool SourceRows::next() {
    if (!ok_ || done_) return false;
    host::db::SqlCode rc = stmt_.step();
    // The plan's next span, the statement run again.
    while (rc == host::db::kSqlNotFound && run_ + 1 < runs_) {
        stmt_.reset();
        plan_->bindRun(stmt_, ++run_);
        rc = stmt_.step();
    }
    if (rc == host::db::kSqlOk) return true;
    // done_ is set whether the statement ran out or failed, and failed_ tells the two apart.
    done_ = true;
    failed_ = rc != host::db::kSqlNotFound;
    stmt_.reset();
    return false;
}

int SourceRows::column(std::string_view name) const {
    // Names are matched case-insensitively by lower-casing both sides; when names repeat, the
    // first match wins.
    const std::string key = host::asciiLower(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == key) return static_cast<int>(i);
    return -1;
}

std::string_view SourceRows::text(int col) const {
    if (col < 0) return {};
    return stmt_.columnText(col);
}

bool SourceRows::isNull(int col) const {
    return col < 0 || stmt_.columnIsNull(col);
}

namespace {

// True when `text` is written as a number (sign, digits, point, exponent):
// one that does not read as a decimal lies beyond the exact range.
bool writtenAsNumber(std::string_view text) {
    // Requires at least one digit and nothing but digits, signs, points and e/E, in any order;
    // e.g. "1e+40" passes and "abc" fails.
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    return digit;
}

[[noreturn]] void beyondExactRange(std::string_view text) {
    throw std::overflow_error("number beyond the exact range: " + std::string(text));
}

}  // namespace

host::Decimal SourceRows::number(int col, int scale) {
    if (col >= 0) {
        // Only a value that is not null, does not read as a decimal, and yet looks like a number
        // throws. Null, a missing column and non-numeric text fall through, are counted as empty,
        // and give 0.
        if (auto d = stmt_.columnNumber(col, scale)) return *d;
        // A server's numeric of more digits than a decimal holds is a
        // figure beyond the range, never an empty value.
        if (!stmt_.columnIsNull(col) && writtenAsNumber(stmt_.columnText(col)))
            beyondExactRange(stmt_.columnText(col));
    }
    ++nulls_;
    return host::Decimal(0);
}

host::Decimal SourceRows::sum(int col) const {
    // Unlike number(), a null or missing column gives 0 without being counted. Any non-null value
    // that does not read as a decimal throws, whatever its text.
    if (col < 0 || stmt_.columnIsNull(col)) return host::Decimal(0);
    if (auto d = stmt_.columnNumber(col, 4)) return *d;
    beyondExactRange(stmt_.columnText(col));
}

int64_t SourceRows::count(int col) const {
    // A missing column gives 0; otherwise the statement's integer reading is returned as it
    // stands.
    return col < 0 ? 0 : stmt_.columnInt(col);
}

}  // namespace settlement
