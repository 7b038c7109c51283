#include "schema/demo.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "schema/demo_generator.h"

namespace schema {

namespace demo {

void Generator::run() {
    int64_t wanted = options_.flowRows;
    if (wanted <= 0)
        wanted = std::clamp<int64_t>(
            int64_t{options_.items} * options_.warehouses * options_.days / 50, 2000, 5'000'000);
    // About a third of the rows stock the warehouses on the first day, the rest
    // is the daily business.
    int64_t opening = wanted * 3 / 10;
    int64_t stores = std::max(1, options_.warehouses - 1);
    assortment_ = static_cast<int>(std::clamp<int64_t>(
        (opening - options_.items) / stores, std::min(options_.items, 20), options_.items));
    dailyBudget_ =
        std::max<int64_t>(2, (wanted - opening) / (int64_t{options_.warehouses} * options_.days));
    firstDay_ = options_.endDate.addDays(-(options_.days - 1));

    report("master data", 0);
    prepareStatements();
    writeMasterData();
    report("master data", 1);
    planAssortment();
    writeOpeningStock();
    for (int d = 0; d < options_.days; ++d) {
        simulateDay(d);
        report("business days", static_cast<double>(d + 1) / options_.days);
    }
    openDocuments(options_.endDate);
    report("branch stock", 0);
    writeBranchStock();
    writeTargetsAndBackup();
    writeMonths();
    writeStockSettlement();
    writeSettledPeriods();
    writeSettledDays();
    writeReceiptBatches();
    writeCounters();
    report("branch stock", 1);
}

}  // namespace demo

namespace {

std::string checkOptions(const DemoOptions& o) {
    if (o.items < 10 || o.items > 1'000'000) return "the number of items must be 10 to 1000000";
    if (o.warehouses < 1 || o.warehouses > 9999)
        return "the number of warehouses must be 1 to 9999";
    if (o.days < 1 || o.days > 3660) return "the number of days must be 1 to 3660";
    if (o.flowRows < 0) return "the number of flow rows must not be negative";
    if (!host::Date::valid(o.endDate.year, o.endDate.month, o.endDate.day))
        return "the end date is not a valid date";
    return "";
}

}  // namespace

namespace {

// A large load with the engine's own settings for it (Engine::bulkLoad),
// back to what they were at the end. The run's own status is not touched.
class BulkLoadSettings {
  public:
    explicit BulkLoadSettings(host::db::Transaction& tx) : tx_(tx) { tx_.engine().bulkLoad(true); }
    BulkLoadSettings(const BulkLoadSettings&) = delete;
    BulkLoadSettings& operator=(const BulkLoadSettings&) = delete;
    ~BulkLoadSettings() { tx_.engine().bulkLoad(false); }

  private:
    host::db::Transaction& tx_;
};

// On an engine that builds indexes faster over rows already there
// (Engine::buildsIndexesAfterLoad: SQLite) the indexes are dropped during the
// load and built again at the end: building an index over sorted rows is
// much faster than keeping it up to date row by row. A rollback brings them
// back as they were. A server keeps its indexes.
void dropIndexes(host::db::Transaction& tx) {
    std::vector<std::string> dropped;
    auto st = tx.prepare(tx.engine().catalogue(host::db::Engine::Catalogue::Indexes));
    while (st.step() == host::db::kSqlOk) dropped.emplace_back(st.columnText(0));
    st.reset();
    for (const std::string& index : dropped)
        if (tx.execute("DROP INDEX " + index) != host::db::kSqlOk)
            throw demo::Failure(tx.sqlerrtext());
}

void buildIndexes(host::db::Transaction& tx, const ProgressFn& progress) {
    if (progress) progress("indexes", 0);
    for (const Script& script : scriptsFor(tx))
        if (tx.executeScript(script.sql) != host::db::kSqlOk) throw demo::Failure(tx.sqlerrtext());
    if (progress) progress("indexes", 1);
}

// "" when the database is empty of items; otherwise why the demo is not
// written, or the failure of the read (the status set).
host::db::SqlCode refuseFilledDatabase(host::db::Transaction& tx) {
    const host::Result<std::optional<host::Value>> counted =
        tx.selectValue("SELECT count(*) FROM bi_t_item_info");
    if (!counted) return host::db::kSqlFailed;
    const host::Value existing = counted->value_or(host::Value());
    if (!existing.isNull() && existing.type() == host::ValueType::Integer && existing.integer() > 0)
        return tx.fail(0,
                       "the database already holds items; demo data goes into an empty database");
    return host::db::kSqlOk;
}

}  // namespace

host::db::SqlCode generateDemo(host::db::Transaction& tx, const DemoOptions& options,
                               const ProgressFn& progress, DemoSummary* summary) {
    if (std::string problem = checkOptions(options); !problem.empty()) return tx.fail(0, problem);
    if (create(tx) != host::db::kSqlOk) return host::db::kSqlFailed;
    if (refuseFilledDatabase(tx) != host::db::kSqlOk) return host::db::kSqlFailed;

    const bool indexesLast = tx.engine().buildsIndexesAfterLoad();
    const BulkLoadSettings bulk(tx);
    if (tx.begin() != host::db::kSqlOk) return host::db::kSqlFailed;
    demo::Generator generator(tx, options, progress);
    try {
        if (indexesLast) dropIndexes(tx);
        generator.run();
        // The generated day sums are those of the generated lines, as after
        // every day-end of the history: no day is left for the next one, none
        // holds a sum whose key no line has.
        if (tx.execute("DELETE FROM pos_t_changed_day") == host::db::kSqlFailed ||
            tx.execute("DELETE FROM pos_t_gone_key_day") == host::db::kSqlFailed)
            throw demo::Failure(tx.sqlerrtext());
        if (indexesLast) buildIndexes(tx, progress);
    } catch (const std::exception& e) {
        std::string why = e.what();
        tx.rollback();
        return tx.fail(0, "demo data not written: " + why);
    }
    if (tx.commit() != host::db::kSqlOk) {
        std::string why = tx.sqlerrtext();
        tx.rollback();
        return tx.fail(0, "demo data not written: " + why);
    }
    if (summary) *summary = generator.summary();
    return host::db::kSqlOk;
}

}  // namespace schema
