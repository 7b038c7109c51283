#pragma once
// The daily settlement done by SQL alone, the baseline the engine's daily run
// is measured against: the same rows (every movement column, the valuation at
// the warehouse's cost price, else the item's purchase price, with the input
// and sale tax of 17%), written by SQLite from one statement, at the best form
// we found for it:
//   - the movements grouped by the table's key (day, warehouse, item), so the
//     rows come out of the grouping in key order and the insert sorts nothing;
//   - a first run inserts into a range emptied beforehand (the caller's
//     untimed step, as it is for the engine);
//   - over stored rows, three forms: a key-order UPSERT (the stored rows whose
//     key has no movement any more deleted first), a key-order
//     delete-and-insert, and the same delete and insert a day at a time,
//     prepared once with the day bound; the caller takes the fastest;
//   - a first run in two forms: one insert, and the same insert a day at a
//     time;
//   - the valuation's item price read only for a row without a positive cost
//     price.
// keepRows() and differences() check that the engine leaves the same rows.
//
// A failed statement throws std::runtime_error with SQLite's message.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace bench {

// The columns a settled day's row is written with: the key, then the values
// (the numbers, then the last kDaysumTexts, which are texts).
inline constexpr const char* kDaysumKey[] = {"oper_date", "branch_no", "item_no"};
inline constexpr const char* kDaysumValues[] = {
    "pi_qty",      "pi_amt",    "in_qty",      "in_amt",    "pf_qty",        "pf_amt",
    "ls_qty",      "ls_amt",    "out_qty",     "out_amt",   "deploy_qty",    "deploy_amt",
    "check_qty",   "check_amt", "avg_inprice", "sale_cost", "sale_cost_tax", "sale_profit_tax",
    "sale_profit", "init_qty",  "init_amt",    "out_price", "settle_qty",    "settle_amt",
    "start_date",  "end_date",  "memo",        "other1",    "other2",        "other3",
    "flag"};
inline constexpr int kDaysumTexts = 7;

class DailySqlBaseline {
  public:
    // Days "yyyy-mm-dd"; `cacheKib`: the page cache the statements run with.
    DailySqlBaseline(sqlite3* db, std::string firstDay, std::string lastDay, int cacheKib);

    // Deletes the range's stored rows.
    void emptyRange();
    // The range's rows inserted into an emptied range.
    void firstRun();
    // The range settled again over its stored rows.
    void upsert();
    void deleteAndInsert();
    // The range settled a day at a time in one write transaction: the day's
    // delete (when `stored`) and insert, each prepared once and run with the
    // day bound. The rows are those of the forms above.
    void dayByDay(bool stored);

    // Keeps a copy of the range's rows (in a temporary table).
    void keepRows();
    // The rows of the range that differ from the copy kept (a key on one side
    // only, or a column that differs: numbers by more than 0.0001, the last
    // place a double and an exact decimal may round apart).
    long differences();
    // The result rows the range holds.
    long rows();

  private:
    // Runs `sql` in one write transaction with the run's page cache.
    void write(const std::string& sql);
    void exec(const std::string& sql);
    // A statement of the range's transaction, prepared; throws when it does
    // not prepare.
    [[nodiscard]] sqlite3_stmt* prepare(const std::string& sql);
    // The range's days, "yyyy-mm-dd".
    [[nodiscard]] std::vector<std::string> days();
    [[nodiscard]] long count(const std::string& sql);
    // SELECT of the range's valued rows in key order, columns as insertColumns().
    [[nodiscard]] std::string valuedRows() const;

    sqlite3* db_;
    std::string first_, last_;
    int cacheKib_;
};

}  // namespace bench
