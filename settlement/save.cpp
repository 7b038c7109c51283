// The save: the run's stored rows are replaced in one transaction: after
// the save the range's (daily) or period's (period) stored rows are exactly
// the result rows. A failure rolls the whole transaction back, so the old
// rows stay.
//
// The tables already hold the history of earlier days and periods, and their
// primary key (warehouse, item, day) and item index put one day's or
// period's rows far apart: every page of both indexes holds a few of them.
// Deleting a day's rows and inserting them again rewrote all those pages.
// So the save first reads which keys of the range are stored (through the
// day index), then
//   - deletes, by row id, the stored rows the result no longer has,
//   - updates in place, by row id, the rows whose key is stored (no indexed
//     column changes, so no index page is touched),
//   - inserts the others,
// every column written as a fresh insert writes it (columns the run does not
// fill are set back to null). The updates go in row id order (the table's
// page order); the inserts in key order within each day, so a day's rows
// stand together in the table and each index page is visited once in a
// sweep. The stored keys are read from the day (period) index alone, which
// holds them. The unit of work runs with a page cache that holds the pages it
// touches instead of writing them out and reading them back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settlement/engine.h"
#include "settlement/run_cache.h"
#include "settlement/stored_figures.h"

namespace settlement {

namespace {

// A result row whose key is not stored yet.
constexpr int64_t kNotStored = INT64_MIN;

constexpr const char* kTextCols[] = {"start_date", "end_date", "memo", "other1",
                                     "other2",     "other3",   "flag"};
// Columns of the period table the run never fills: a fresh insert leaves
// them null, so an update in place sets them null.
constexpr const char* kPeriodOnlyCols[] = {"init_price", "in_price", "settle_price", "cost_amt",
                                           "ro_qty",     "ro_amt",   "sup_no"};

const char* tableOf(Form form) {
    return form == Form::Daily ? "ic_t_jxc_daysum" : "ic_t_total_inout_info";
}
int numsOf(Form form) {
    return form == Form::Daily ? kNumCols : kNumCols - 1;  // no sale_cost_tax in the period table
}

// The value columns in binding order: the numbers, then the texts.
std::vector<std::string> valueCols(Form form) {
    std::vector<std::string> cols;
    cols.reserve(static_cast<size_t>(numsOf(form)) + std::size(kTextCols));
    for (int i = 0; i < numsOf(form); ++i) cols.emplace_back(numColName(static_cast<NumCol>(i)));
    for (const char* c : kTextCols) cols.emplace_back(c);
    return cols;
}

// The values bound at 1..V, then branch_no, item_no, oper_date.
std::string insertSql(Form form) {
    std::string cols, values;
    for (const std::string& c : valueCols(form)) {
        cols += c + ", ";
        values += "?, ";
    }
    return std::string("INSERT INTO ") + tableOf(form) + " (" + cols +
           "branch_no, item_no, oper_date) VALUES (" + values + "?, ?, ?)";
}

// The values bound at 1..V, then the row id.
std::string updateSql(Form form) {
    std::string sets;
    for (const std::string& c : valueCols(form)) sets += c + " = ?, ";
    if (form == Form::Period)
        for (const char* c : kPeriodOnlyCols) sets += std::string(c) + " = NULL, ";
    sets.resize(sets.size() - 2);
    return std::string("UPDATE ") + tableOf(form) + " SET " + sets + " WHERE rowid = ?";
}

void bindText(host::db::Statement& st, int index, const ShortText& v) {
    if (v)
        st.bindText(index, *v);
    else
        st.bindNull(index);
}

// A number rounded to the table's four places and bound as the decimal
// binding binds it (trailing zeros dropped; a whole number as INTEGER, the
// rest as REAL). A cell of at most four places in 64 bits needs no rounding
// and is bound straight from its units, to the same INTEGER or REAL.
void bindNumber(host::db::Statement& st, int index, const Cell& v) {
    if (!v) {
        st.bindNull(index);
        return;
    }
    static constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000};
    static constexpr int64_t kExact = int64_t{1} << 53;  // a double holds it exactly
    int64_t units;
    int scale;
    if (v.small(units, scale) && scale <= 4 && units > -kExact && units < kExact) {
        if (units == 0) scale = 0;
        while (scale > 0 && units % 10 == 0) units /= 10, --scale;
        if (scale == 0)
            st.bindInt(index, units);
        else
            st.bindDouble(index, static_cast<double>(units) / static_cast<double>(kPow10[scale]));
        return;
    }
    st.bind(index, host::Value(v->rounded(4)));
}

// Binds the row's values at 1..V; returns V + 1.
int bindValues(host::db::Statement& st, const ResultRow& r, int nums) {
    int i = 1;
    for (int c = 0; c < nums; ++c, ++i) bindNumber(st, i, r.n[c]);
    bindText(st, i++, r.start_date);
    bindText(st, i++, r.end_date);
    bindText(st, i++, r.memo);
    bindText(st, i++, r.other1);
    bindText(st, i++, r.other2);
    bindText(st, i++, r.other3);
    bindText(st, i++, r.flag);
    return i;
}

// The order the rows are written in: first the stored rows, updated in row
// id order, which is the table's page order; then the new rows, inserted by
// day, then warehouse and item (the primary key's order within a day). The
// keys are gathered first, so the sort compares them without reaching into
// the rows.
std::vector<uint32_t> writeOrder(const ResultBuffer& buffer, const std::vector<int64_t>& stored) {
    std::vector<std::pair<int64_t, uint32_t>> updates;
    struct Key {
        std::string_view day, branch, item;
        uint32_t row;
    };
    std::vector<Key> inserts;
    // The new rows' key texts, copied side by side: the sort compares them
    // there instead of in rows spread over the whole buffer.
    size_t bytes = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (stored[i] != kNotStored) continue;
        const ResultRow& r = buffer[i];
        bytes += r.oper_date.size() + r.branch_no.size() + r.item_no.size();
    }
    std::string texts;
    texts.reserve(bytes);  // never grows: the views below stay valid
    auto copied = [&texts](const std::string& s) {
        const size_t at = texts.size();
        texts.append(s);
        return std::string_view(texts).substr(at, s.size());
    };
    for (size_t i = 0; i < buffer.size(); ++i) {
        const auto row = static_cast<uint32_t>(i);
        if (stored[i] != kNotStored) {
            updates.emplace_back(stored[i], row);
        } else {
            const ResultRow& r = buffer[i];
            inserts.push_back({copied(r.oper_date), copied(r.branch_no), copied(r.item_no), row});
        }
    }
    std::sort(updates.begin(), updates.end());
    std::sort(inserts.begin(), inserts.end(), [](const Key& x, const Key& y) {
        if (int c = x.day.compare(y.day)) return c < 0;
        if (int c = x.branch.compare(y.branch)) return c < 0;
        return x.item < y.item;
    });
    std::vector<uint32_t> order;
    order.reserve(buffer.size());
    for (const auto& u : updates) order.push_back(u.second);
    for (const Key& k : inserts) order.push_back(k.row);
    return order;
}

}  // namespace

host::Status SettlementEngine::save() {
    settle::BusyScope busy(port_);
    // A figure the database would keep rounded stores nothing.
    if (host::Status s = checkStoredFigures(buffer_); !s) return s;
    RunCache cache(tx_);
    // The caller's unit of work when one is open (a run that read its
    // sources in it): joined, committed by the caller. Else a unit of its own.
    // The reason is taken before the unit's rollback clears the status.
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure(tx_);
    if (host::Status s = saveRows(); !s) return s;
    if (unit.commit() != host::db::kSqlOk) return databaseFailure(tx_);
    return {};
}

// The stored rows of the range, read from the day (period) index alone:
// each either a result row's (its row id kept for the update) or one to
// delete.
host::Status SettlementEngine::readStoredKeys(std::vector<int64_t>& stored,
                                              std::vector<int64_t>& gone) {
    auto fail = [&]() { return databaseFailure(tx_); };
    const Form f = form();
    const settle::DayRange range = collectRange();
    const bool daily = f == Form::Daily;
    host::db::Statement keys = tx_.prepare(
        daily ? "SELECT rowid, branch_no, item_no, oper_date FROM ic_t_jxc_daysum "
                " WHERE oper_date >= ? AND oper_date <= ?"
              : "SELECT rowid, branch_no, item_no, oper_date FROM ic_t_total_inout_info "
                " WHERE oper_date = ?");
    if (!keys.valid()) return fail();
    keys.reset();
    if (daily) {
        keys.bindText(1, range.firstDayText());
        keys.bindText(2, range.lastDayText());
    } else {
        keys.bindText(1, request_.periodCode());
    }
    // The keys are gathered first and then found all at once (the
    // buffer fetches their slots and rows ahead).
    std::vector<int64_t> rowids;
    std::vector<uint32_t> ends;  // of each key's three texts in `texts`
    std::string texts;
    int rc;
    while ((rc = keys.step()) == host::db::kSqlOk) {
        rowids.push_back(keys.columnInt(0));
        for (int c = 1; c <= 3; ++c) {
            texts.append(keys.columnText(c));
            ends.push_back(static_cast<uint32_t>(texts.size()));
        }
    }
    keys.reset();
    if (rc == host::db::kSqlFailed) return fail();
    std::vector<ResultBuffer::Key> found(rowids.size());
    const std::string_view all(texts);
    for (size_t k = 0, from = 0; k < found.size(); ++k) {
        std::string_view part[3];
        for (int c = 0; c < 3; ++c) {
            const size_t to = ends[k * 3 + static_cast<size_t>(c)];
            part[c] = all.substr(from, to - from);
            from = to;
        }
        found[k] = {part[0], part[1], part[2]};
    }
    std::vector<long> rows;
    buffer_.findEach(found, rows);
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] >= 0)
            stored[static_cast<size_t>(rows[k])] = rowids[k];
        else
            gone.push_back(rowids[k]);
    }
    return {};
}

// Deletes the stored rows the result no longer has, in row id order.
host::Status SettlementEngine::deleteRows(std::vector<int64_t>& gone) {
    auto fail = [&]() { return databaseFailure(tx_); };
    const Form f = form();
    std::sort(gone.begin(), gone.end());
    host::db::Statement del =
        tx_.prepare(std::string("DELETE FROM ") + tableOf(f) + " WHERE rowid = ?");
    if (!del.valid()) return fail();
    for (const int64_t rowid : gone) {
        del.reset();
        del.bindInt(1, rowid);
        if (del.step() == host::db::kSqlFailed) {
            del.reset();
            return fail();
        }
    }
    del.reset();
    return {};
}

host::Status SettlementEngine::saveRows() {
    auto fail = [&]() { return databaseFailure(tx_); };
    const Form f = form();

    std::vector<int64_t> stored(buffer_.size(), kNotStored);
    std::vector<int64_t> gone;
    if (host::Status s = readStoredKeys(stored, gone); !s) return s;
    if (host::Status s = deleteRows(gone); !s) return s;

    host::db::Statement insert = tx_.prepare(insertSql(f));
    if (!insert.valid()) return fail();
    host::db::Statement update = tx_.prepare(updateSql(f));
    if (!update.valid()) return fail();
    const int nums = numsOf(f);
    for (const uint32_t row : writeOrder(buffer_, stored)) {
        const ResultRow& r = buffer_[row];
        const int64_t rowid = stored[row];
        host::db::Statement& st = rowid == kNotStored ? insert : update;
        st.reset();
        int i;
        try {
            i = bindValues(st, r, nums);
        } catch (const std::overflow_error&) {
            return overflowFailure(r.branch_no, r.item_no);
        }
        if (rowid == kNotStored) {
            st.bindText(i++, r.branch_no);
            st.bindText(i++, r.item_no);
            st.bindText(i++, r.oper_date);
        } else {
            st.bindInt(i++, rowid);
        }
        if (st.step() == host::db::kSqlFailed) {
            st.reset();
            return fail();
        }
    }
    insert.reset();
    update.reset();
    return {};
}

}  // namespace settlement
