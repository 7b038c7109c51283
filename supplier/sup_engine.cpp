/*
 * Runs a supplier settlement for one period and stores it. compute() reads everything inside one
 * checked snapshot in a fixed order: collect() turns the source movements into each supplier's
 * result rows and into RunData's receipts and sales, and carryForward() adds the previous period's
 * closings as opening figures. RunData then loads the rest, an Allotter shares each item's sales
 * among the suppliers, and every result is valued. The engine holds what passes between steps:
 * data_ and statements_ from collect(), oneSupplier_ and everySupplier_ for the kind of run, and
 * removed_ and unstored_ for what the run reports. save() and saveAll() then replace the stored
 * rows of ic_t_fifo inside a unit of work.
 */
#include "supplier/sup_engine.h"

#include <optional>
#include <set>
#include <stdexcept>

#include "host/db/busy.h"
#include "host/db/checked_snapshot.h"
#include "host/db/row_set.h"
#include "host/db/sql_code.h"
#include "host/ui/busy_scope.h"
#include "host/value/ascii.h"
#include "supplier/sup_allot.h"
#include "supplier/sup_passes.h"
#include "supplier/sup_rundata.h"
#include "supplier/sup_share.h"
#include "supplier/sup_sources.h"
#include "supplier/sup_texts.h"
#include "supplier/sup_value.h"

namespace supplier {

namespace {

// Binds each supplier's result to the run's code of the supplier; the
// results found by that code.
std::vector<SupResult*> resultsByCode(RunData& data, SupResults& results) {
    // New suppliers get the next free code, so a vector indexed by code stays small; slots of
    // codes with no result stay null.
    std::vector<SupResult*> bySup;
    for (auto& [sup, r] : results) {
        const Code code = data.codes->suppliers.intern(sup);
        // Binding gives each result the code that carryForward() later reads back through
        // supCode().
        r.bind(data.codes, code);
        if (code >= bySup.size()) bySup.resize(code + 1, nullptr);
        bySup[code] = &r;
    }
    return bySup;
}

}  // namespace

host::Status SupEngine::databaseFailure() const {
    return host::db::databaseFailure(tx_, texts::kDatabaseBusy);
}

host::Status SupEngine::collect(const settle::Period& period, const SupOptions& options,
                                SupResults& results) {
    // A run of all suppliers reads every source whole, even when the list
    // holds one supplier, so that every sale of the range is accounted for.
    oneSupplier_ = results.size() == 1 && !everySupplier_;
    // The source statements differ for a one-supplier run and are kept in statements_ for
    // carryForward() and RunData::load().
    auto sql = sourceStatements(definitions_, oneSupplier_);
    if (!sql) return sql.status();
    statements_ = *sql;
    // A fresh RunData each run, so no receipts or sales of an earlier run carry over.
    data_ = std::make_unique<RunData>(options);
    RunData& data = *data_;
    if (host::Status s = data.loadItems(tx_, *sql); !s) return s;
    Codes& codes = *data.codes;
    const std::vector<SupResult*> bySup = resultsByCode(data, results);
    // A run of all suppliers accounts for every sale even when its list is
    // empty: the sales are then named, none stored.
    data.fedAll = everySupplier_ || (!results.empty() && !oneSupplier_);
    // In a one-supplier run the data is fed for that supplier's code only; otherwise fedSupplier
    // is kNoCode.
    data.fedSupplier = oneSupplier_ ? results.begin()->second.supCode() : kNoCode;
    // An empty list outside a run of all suppliers reads no source; data_ is already set for the
    // steps that follow.
    if (results.empty() && !everySupplier_) return {};
    // The one supplier's number narrows the statements; null reads them for every supplier.
    const std::string* one = oneSupplier_ ? &results.begin()->first : nullptr;
    // Suppliers first met while reading fall beyond bySup or on null slots and get no result.
    auto resultOf = [&](Code sup) -> SupResult* {
        return sup < bySup.size() ? bySup[sup] : nullptr;
    };
    const SourceCodes sourceCodes{codes, data.mainSupplier};
    {
        // One scan of the stock flow feeds the receipt, point-of-sale,
        // other-issue, stock-check and transfer passes.
        settle::ProgressCycle cycle(port_, passLabel(Source::Pi), 1);
        host::Status read = readFlow(tx_, *sql, period, one, sourceCodes, [&](const FlowRow& r) {
            Source source;
            if (!flowSource(r, source)) return;
            // Whether the shared data takes a flow row is decided by the row's mainSup, not by the
            // supplier on the row.
            const bool fed = data.feeds(r.mainSup);
            // Receipts go to the sharing under the delivering supplier (flowSup), and only when
            // there is one.
            if (fed && source == Source::Pi && r.flowSup != kNoCode) {
                ReceiptLine line;
                line.sup = r.flowSup;
                line.kind = ReceiptLine::kindOf(*r.movement);
                line.voucher_no = r.m.voucher_no;
                line.qty = r.m.qty;
                line.price = r.m.price;
                data.addReceipt(r.m.key, std::move(line), r.sheet_amount, r.m.oper_date);
            }
            if (fed && source == Source::Pos)
                data.addSale(r.m.key, r.m.qty, times(r.m.qty, r.m.price), true);
            // A one-supplier scan also brings the other suppliers' receipts of
            // its items, for the sharing; they belong to no result here.
            if (SupResult* target = resultOf(r.m.sup)) applyMovement(source, r.m, options, *target);
        });
        if (!read) return read;
        cycle.row(1);
    }
    // The approved documents: other receipts, wholesale, customer returns.
    for (Source source : {Source::In, Source::Sm, Source::Rtn}) {
        settle::ProgressCycle cycle(port_, passLabel(source), 1);
        host::Status read =
            readSource(tx_, *sql, source, period, one, sourceCodes, [&](const Movement& m) {
                // For the approved documents the test uses the document's own supplier.
                if (data.feeds(m.sup)) {
                    const host::services::StockMovement* movement =
                        m.letter ? movementOfCode(*m.letter) : nullptr;
                    // Only other receipts whose movement type is marked supplierLot count as
                    // supplier receipts for the sharing.
                    if (source == Source::In && m.sup != kNoCode && movement &&
                        movement->supplierLot) {
                        ReceiptLine line;
                        line.sup = m.sup;
                        line.kind = ReceiptLine::kindOf(*movement);
                        line.qty = m.qty;
                        line.price = m.price;
                        data.addReceipt(m.key, std::move(line), m.amount, m.oper_date);
                    }
                    if (source == Source::Sm) data.addSale(m.key, m.qty, m.amount, true);
                    if (source == Source::Rtn)
                        data.addSale(m.key, neg(m.qty), neg(times(m.qty, m.price)), false);
                }
                if (SupResult* target = resultOf(m.sup)) applyMovement(source, m, options, *target);
            });
        if (!read) return read;
        cycle.row(1);
        // Sale prices are settled once the wholesale pass is in, before the customer returns are
        // read.
        if (source == Source::Sm)
            for (auto& [sup, r] : results) settleSalePrices(r);
    }
    return {};
}

host::Status SupEngine::carryForward(const settle::Period& period, SupResults& results) {
    // Needs collect() first: data_, statements_ and the suppliers' codes come from it.
    if (results.empty() || !data_) return {};
    Codes& codes = *data_->codes;
    // The statement of every supplier, or of the run's one supplier, as
    // collect() took it.
    host::db::Statement st = tx_.prepare(statements_.opening);
    if (!st.valid()) return databaseFailure();
    // Opening figures are the previous period's closings; a one-supplier run binds that supplier,
    // as collect() did.
    host::db::Params params{{"as_bef", host::Value(period.previous().code())}};
    if (oneSupplier_) params.emplace_back("as_supno", host::Value(results.begin()->first));
    st.reset();
    st.bindAll(params);
    const std::string from = period.range().firstDayText();
    const std::string to = period.range().lastDayText();
    std::vector<SupResult*> bySup;
    for (auto& [sup, r] : results) {
        if (r.supCode() >= bySup.size()) bySup.resize(r.supCode() + 1, nullptr);
        bySup[r.supCode()] = &r;
    }
    ColumnCode branchCode(codes.branches), itemCode(codes.items);
    settle::ProgressCycle cycle(port_, texts::kProcessing, 1);
    for (;;) {
        const host::db::SqlCode rc = st.step();
        if (rc == host::db::kSqlNotFound) break;
        if (rc != host::db::kSqlOk) {
            st.reset();
            return databaseFailure();
        }
        // find, not intern: a supplier the run never met has no result and is skipped.
        const Code sup = codes.suppliers.find(st.columnText(0));
        if (sup == kNoCode || sup >= bySup.size() || !bySup[sup]) continue;
        SupResult& r = *bySup[sup];
        const Key key = makeKey(branchCode(st.columnText(1)), itemCode(st.columnText(2)));
        Num qty = numberColumn(st, 3), amt = numberColumn(st, 4), price = numberColumn(st, 5);
        long found = r.find(key);
        // A key the supplier has no row for gets one only for a nonzero opening quantity; its
        // settle figures start equal to the opening and it spans the whole period.
        if (found < 0) {
            if (!qty || qty->isZero()) continue;
            SupRow& row = r[r.findOrAppend(key)];
            row.init_qty = qty;
            row.init_amt = amt;
            row.settle_qty = qty;
            row.settle_amt = amt;
            row.avg_inprice = price;
            row.start_date = from;
            row.end_date = to;
        } else {
            // A row already collected keeps its settle figures and takes only the opening
            // quantity, amount and average price.
            SupRow& row = r[static_cast<size_t>(found)];
            row.init_qty = qty;
            row.init_amt = amt;
            row.avg_inprice = price;
        }
    }
    st.reset();
    cycle.row(1);
    return {};
}

// The save writes with bound statements of its own: a data view definition
// holds a query and the columns it retrieves, not a deletion or an insertion.
host::Status SupEngine::save(const settle::Period& period, const SupResult& result) {
    // The supplier's old rows of the period are deleted and the new ones written in one unit; any
    // failure returns before the commit.
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure();
    if (tx_.execute("DELETE FROM ic_t_fifo WHERE issue_date = :ym AND sup_no = :sup",
                    {{"ym", host::Value(period.code())}, {"sup", host::Value(result.supNo())}}) !=
        host::db::kSqlOk)
        return databaseFailure();
    if (host::Status written = writeResult(period, result); !written) return written;
    if (!unit.commit()) return databaseFailure();
    return {};
}

namespace {

// The columns of ic_t_fifo a supplier's result rows fill, in the order
// writeResult() gives their values; the period's code goes to issue_date.
const std::vector<host::db::RowSet::Column>& fifoColumns() {
    using Kind = host::db::RowSet::Kind;
    // Built once on first use; its order must match the values array in writeResult(): 4 key
    // texts, 16 figures, 6 texts, 6 figures and the flag, 33 columns in all.
    static const std::vector<host::db::RowSet::Column> columns = [] {
        std::vector<host::db::RowSet::Column> c;
        for (const char* n : {"sup_no", "branch_no", "item_no", "issue_date"})
            c.push_back({n, Kind::Text});
        for (const char* n : {"avg_inprice", "init_qty", "init_amt", "in_qty", "in_price", "in_amt",
                              "rtn_qty", "rtn_amt", "out_qty", "out_price", "out_amt", "settle_qty",
                              "settle_amt", "sale_cost", "sale_profit_tax", "sale_profit"})
            c.push_back({n, Kind::Number});
        for (const char* n : {"start_date", "end_date", "memo", "other1", "other2", "other3"})
            c.push_back({n, Kind::Text});
        for (const char* n :
             {"other1_qty", "other1_amt", "other2_qty", "other2_amt", "other3_qty", "other3_amt"})
            c.push_back({n, Kind::Number});
        c.push_back({"flag", Kind::Text});
        return c;
    }();
    return columns;
}

// One INSERT of every row of the set (fifoColumns()), sheet_no and
// oper_date empty.
std::string fifoInsertSql() {
    // Each column is prefixed by ", ", which follows the fixed sheet_no and oper_date pair; the
    // select takes every column from the bound row set r.
    std::string cols, values;
    for (const host::db::RowSet::Column& c : fifoColumns())
        cols += ", " + c.name, values += ", r." + c.name;
    return "INSERT INTO ic_t_fifo (sheet_no, oper_date" + cols + ") SELECT '', ''" + values +
           " FROM :rows AS r";
}

}  // namespace

// The supplier's rows in one statement over rows bound whole, or one of
// each kRowsPerStatement of them (a set holds some 60 bytes a value).
host::Status SupEngine::writeResult(const settle::Period& period, const SupResult& result) {
    // Rows go in batches: e.g. 40000 rows are sent as statements of 16384, 16384 and 7232 rows.
    constexpr size_t kRowsPerStatement = 16384;
    // A null text is stored as a null value.
    auto text = [](const Text& t) { return t ? host::Value(*t) : host::Value(); };
    const std::string sql = fifoInsertSql();
    std::optional<host::db::RowSet> rows;
    auto write = [&]() {
        // An absent or empty set counts as written, and only kSqlFailed counts as failure; the set
        // is dropped either way, so the next row starts a new one.
        const bool ok =
            !rows || rows->empty() || tx_.executeRows(sql, *rows) != host::db::kSqlFailed;
        rows.reset();
        return ok;
    };
    for (const SupRow& row : result.rows()) {
        // A full set is sent before the next row is added, so no set exceeds kRowsPerStatement.
        if (rows && rows->size() == kRowsPerStatement && !write()) return databaseFailure();
        if (!rows) rows.emplace(fifoColumns());
        const host::Value values[] = {host::Value(result.supNo()),
                                      host::Value(row.branch_no),
                                      host::Value(row.item_no),
                                      host::Value(period.code()),
                                      toValue(row.avg_inprice),
                                      toValue(row.init_qty),
                                      toValue(row.init_amt),
                                      toValue(row.in_qty),
                                      toValue(row.in_price),
                                      toValue(row.in_amt),
                                      toValue(row.rtn_qty),
                                      toValue(row.rtn_amt),
                                      toValue(row.out_qty),
                                      toValue(row.out_price),
                                      toValue(row.out_amt),
                                      toValue(row.settle_qty),
                                      toValue(row.settle_amt),
                                      toValue(row.sale_cost),
                                      toValue(row.sale_profit_tax),
                                      toValue(row.sale_profit),
                                      text(row.start_date),
                                      text(row.end_date),
                                      text(row.memo),
                                      text(row.other1),
                                      text(row.other2),
                                      text(row.other3),
                                      toValue(row.other1_qty),
                                      toValue(row.other1_amt),
                                      toValue(row.other2_qty),
                                      toValue(row.other2_amt),
                                      toValue(row.other3_qty),
                                      toValue(row.other3_amt),
                                      host::Value(row.flag)};
        for (const host::Value& v : values) rows->value(v);
    }
    // Sends the last partial set; a result with no rows writes nothing here but still updates the
    // date below.
    if (!write()) return databaseFailure();
    // Records the period's last day in other3 of the supplier's bi_t_supcust_info row.
    if (tx_.execute("UPDATE bi_t_supcust_info SET other3 = :end WHERE supcust_no = :sup",
                    {{"end", host::Value(period.range().lastDayText())},
                     {"sup", host::Value(result.supNo())}}) != host::db::kSqlOk)
        return databaseFailure();
    return {};
}

host::Status SupEngine::saveAll(const settle::Period& period,
                                const std::vector<std::string>& suppliers,
                                const SupResults& results, const SupplierSaving& saving) {
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure();
    // The period's result is replaced whole: the rows of every party,
    // those that have left the list included, which the closing names.
    if (host::Status read = readRemovedParties(period, suppliers); !read) return read;
    if (tx_.execute("DELETE FROM ic_t_fifo WHERE issue_date = :ym",
                    {{"ym", host::Value(period.code())}}) != host::db::kSqlOk)
        return databaseFailure();
    for (size_t i = 0; i < suppliers.size(); ++i) {
        // The callback gets the 1-based position, the count and the supplier number before each
        // write.
        if (saving) saving(i + 1, suppliers.size(), suppliers[i]);
        // Suppliers are written in list order, each looked up in results by its number.
        if (host::Status s = writeResult(period, results.at(suppliers[i])); !s) return s;
    }
    if (!unit.commit()) return databaseFailure();
    return {};
}

host::Status SupEngine::readRemovedParties(const settle::Period& period,
                                           const std::vector<std::string>& suppliers) {
    // Rebuilt on every saveAll(), so it lists only this period's parties.
    removed_.clear();
    const std::set<std::string> listed(suppliers.begin(), suppliers.end());
    host::db::Cursor rows = tx_.declare(
        "SELECT sup_no, count(*) FROM ic_t_fifo WHERE issue_date = :ym GROUP BY sup_no "
        "ORDER BY sup_no");
    if (rows.open({{"ym", host::Value(period.code())}}) != host::db::kSqlOk)
        return databaseFailure();
    std::vector<host::Value> row;
    host::db::SqlCode rc = host::db::kSqlOk;
    while ((rc = rows.fetch(row)) == host::db::kSqlOk) {
        // A null sup_no reads as empty, and blanks are trimmed before the number is checked
        // against the list.
        const std::string party =
            host::trimBlanks(row[0].isNull() ? std::string() : row[0].toString());
        if (listed.count(party)) continue;
        // A null count reads as 0.
        removed_.push_back({party, static_cast<long>(row[1].toInteger().value_or(0))});
    }
    rows.close();
    // The fetch loop stops at the first code that is not OK; only kSqlFailed is an error, any
    // other code ends the rows normally.
    if (rc == host::db::kSqlFailed) return databaseFailure();
    return {};
}

host::Status SupEngine::compute(const settle::Period& period, const SupOptions& options,
                                SupResults& results) {
    // Every read of the run in one moment of the database: approvals that
    // commit meanwhile on other workstations are either all seen or not at
    // all. The run's answer is stored: its pages are checked as they are
    // read, and a damaged one stops the run before anything is saved.
    host::db::CheckedSnapshot snapshot(tx_);
    if (!snapshot.started()) return databaseFailure();
    // Arithmetic overflow anywhere in the run becomes a number-too-large failure instead of
    // leaving the engine.
    try {
        return computeInSnapshot(period, options, results);
    } catch (const std::overflow_error&) {
        return host::Status::failure(texts::kNumberTooLarge);
    }
}

host::Status SupEngine::computeInSnapshot(const settle::Period& period, const SupOptions& options,
                                          SupResults& results) {
    // Results are cleared and refilled from scratch, and the unstored shares reset.
    for (auto& [sup, r] : results) r.clear();
    unstored_.clear();
    if (host::Status s = collect(period, options, results); !s) return s;
    if (host::Status s = carryForward(period, results); !s) return s;
    RunData& data = *data_;
    // Loads with the statements_ and data_ that collect() set up.
    if (host::Status s = data.load(tx_, statements_, period, results); !s) return s;
    Allotter allotter(data);
    // Shares go into every result before unstoredShares() looks across all of them, and valuing
    // comes last so it works on the shared sales.
    for (auto& [sup, r] : results) shareSales(data, allotter, r, port_);
    unstored_ = unstoredShares(data, allotter, results);
    for (auto& [sup, r] : results) valueResult(period, data, r, port_);
    return {};
}

host::Status SupEngine::runOne(const settle::Period& period, const SupOptions& options,
                               const std::string& supNo, SupResults& results) {
    host::ui::BusyScope busy(*port_);
    results.clear();
    // The results hold only this supplier, so collect() treats it as a one-supplier run.
    results.emplace(supNo, SupResult(supNo, period.code()));
    if (host::Status s = compute(period, options, results); !s) return s;
    // Saves only after a successful compute.
    return save(period, results.at(supNo));
}

host::Status SupEngine::runAll(const settle::Period& period, const SupOptions& options,
                               const std::vector<std::string>& suppliers, SupResults& results,
                               const SupplierSaving& saving) {
    host::ui::BusyScope busy(*port_);
    results.clear();
    for (const std::string& supNo : suppliers)
        results.emplace(supNo, SupResult(supNo, period.code()));
    // Set only around compute(), so collect() reads every source whole even for a list of one; it
    // is reset before the outcome is checked, so a failed compute leaves it false too.
    everySupplier_ = true;
    host::Status computed = compute(period, options, results);
    everySupplier_ = false;
    if (!computed) return computed;
    return saveAll(period, suppliers, results, saving);
}

}  // namespace supplier
