// The save: the run's stored rows are replaced in one transaction: after
// the save the range's (daily) or period's (period) stored rows are exactly
// the result rows. A failure rolls the whole transaction back, so the old
// rows stay.
//
// The tables already hold the history of earlier days and periods, and their
// primary key (day or period, warehouse, item) and item index put one day's
// or period's rows far apart: every page of the item index holds a few of
// them. Deleting a day's rows and inserting them again rewrote all those
// pages. So the save first reads which keys of the range are stored (on
// SQLite from the key index alone, which holds them; on a server with the
// figures they hold, stored_rows.h), then
//   - deletes, by key, the stored rows the result no longer has,
//   - updates in place the rows whose key is stored (no indexed column
//     changes, so no index page is touched): on SQLite by row id, in row id
//     order (the table's page order); on a server by key, and only the rows
//     whose figures change (a rerun of a settled day writes next to
//     nothing: on a server every row written is sent and rewritten),
//   - inserts the others, in key order within each day, so a day's rows
//     stand together in the table and each index page is visited once in a
//     sweep,
// every column written as a fresh insert writes it (columns the run does not
// fill are set back to null). Each of the three writes many rows a
// statement (save_statements.h): on a server every statement is a round
// trip, and a day's save takes as many whatever its rows, up to the rows a
// statement takes. The unit of work runs with a page cache that holds the
// pages it touches instead of writing them out and reading them back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/busy_scope.h"
#include "settlement/array_rows.h"
#include "settlement/engine.h"
#include "settlement/run_cache.h"
#include "settlement/run_scratch.h"
#include "settlement/save_statements.h"
#include "settlement/stored_figures.h"
#include "settlement/stored_rows.h"

namespace settlement {

namespace {

// A result row whose key is not stored yet.
constexpr int64_t kNotStored = INT64_MIN;
// A result row stored with the same figures: nothing to write.
constexpr int64_t kUnchanged = INT64_MIN + 1;

// A number rounded to the table's four places and bound as the decimal
// binding binds it (trailing zeros dropped; a whole number as INTEGER, the
// rest as REAL). A cell of at most four places in 64 bits needs no rounding
// and is bound straight from its units, to the same INTEGER or REAL (the
// quotient of the units by a power of ten is the same double with or without
// the trailing zeros).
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
        if (units % kPow10[scale] == 0)
            st.bindInt(index, units / kPow10[scale]);
        else
            st.bindDouble(index, static_cast<double>(units) / static_cast<double>(kPow10[scale]));
        return;
    }
    st.bind(index, host::Value(v->rounded(4)));
}

// A write statement's parameters as the row before left them: SQLite keeps
// a statement's bindings from one step to the next, so a parameter is bound
// again only when the row's value differs. Most of a row's parameters repeat
// row after row (the range's days, the flag, the empty texts, the many
// zeros). Texts are bound in place: the rows stay as they are until the save
// is done and clears the bindings.
class Bindings {
  public:
    explicit Bindings(host::db::Statement& st) : st_(st) {}
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;
    ~Bindings() { st_.clearBindings(); }

    void number(int index, const Cell& v) {
        Last& last = at(index);
        int64_t units = 0;
        int scale = 0;
        const Kind kind = !v ? Kind::Null : (v.small(units, scale) ? Kind::Small : Kind::Unknown);
        if (kind != Kind::Unknown && kind == last.kind &&
            (kind == Kind::Null || (units == last.units && scale == last.scale)))
            return;
        bindNumber(st_, index, v);
        last = {kind, units, scale, {}};
    }
    void text(int index, const ShortText& v) {
        if (v)
            text(index, *v);
        else
            null(index);
    }
    void text(int index, std::string_view v) {
        Last& last = at(index);
        if (last.kind == Kind::Text && last.text == v) return;
        st_.bindTextInPlace(index, v);
        last = {Kind::Text, 0, 0, v};
    }
    void integer(int index, int64_t v) {
        Last& last = at(index);
        if (last.kind == Kind::Small && last.scale == 0 && last.units == v) return;
        st_.bindInt(index, v);
        last = {Kind::Small, v, 0, {}};
    }

    void null(int index) {
        Last& last = at(index);
        if (last.kind == Kind::Null) return;
        st_.bindNull(index);
        last = {Kind::Null, 0, 0, {}};
    }

  private:
    enum class Kind : uint8_t { Unknown, Null, Small, Text };
    struct Last {
        Kind kind = Kind::Unknown;
        int64_t units = 0;
        int scale = 0;
        std::string_view text;
    };
    Last& at(int index) {
        const auto i = static_cast<size_t>(index);
        if (i >= last_.size()) last_.resize(i + 1);
        return last_[i];
    }
    host::db::Statement& st_;
    std::vector<Last> last_;
};

// Binds the row's values at `at`..`at` + V - 1; returns `at` + V.
int bindValues(Bindings& b, const ResultRow& r, int nums, int at) {
    int i = at;
    forEachValue(
        r, nums, [&](const Cell& v) { b.number(i++, v); },
        [&](const ShortText& t) { b.text(i++, t); });
    return i;
}

// The key of a new row packed into four words: day, warehouse and item
// joined by a zero byte and padded with zeros, read big-endian, compare as
// the key's texts compare (codes hold no zero byte); integer compares sort
// a day's 68,000 keys in half the time text compares took. False when the
// texts do not fit.
bool packKey(const ResultRow& r, uint32_t row, RunScratch::PackedKey& k) {
    const size_t bytes = r.oper_date.size() + r.branch_no.size() + r.item_no.size() + 2;
    if (bytes > sizeof k.word) return false;
    unsigned char joined[sizeof k.word] = {};
    size_t at = 0;
    for (const std::string* part : {&r.oper_date, &r.branch_no, &r.item_no}) {
        std::copy(part->begin(), part->end(), joined + at);
        at += part->size() + 1;  // the zero byte after the text
    }
    for (size_t w = 0; w < 4; ++w) {
        uint64_t word = 0;
        for (size_t b = 0; b < 8; ++b) word = word << 8 | joined[w * 8 + b];
        k.word[w] = word;
    }
    k.row = row;
    return true;
}

// The new rows' keys as texts, copied side by side (the sort then compares
// them there instead of in rows spread over the whole buffer).
void textKeys(const ResultBuffer& buffer, const std::vector<int64_t>& stored, RunScratch& w) {
    size_t bytes = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (stored[i] != kNotStored) continue;
        const ResultRow& r = buffer[i];
        bytes += r.oper_date.size() + r.branch_no.size() + r.item_no.size();
    }
    std::string& texts = w.insertTexts;
    texts.clear();
    texts.reserve(bytes);  // never grows: the views below stay valid
    auto copied = [&texts](const std::string& s) {
        const size_t at = texts.size();
        texts.append(s);
        return std::string_view(texts).substr(at, s.size());
    };
    w.texts.clear();
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (stored[i] != kNotStored) continue;
        const ResultRow& r = buffer[i];
        w.texts.push_back({copied(r.oper_date), copied(r.branch_no), copied(r.item_no),
                           static_cast<uint32_t>(i)});
    }
    std::sort(w.texts.begin(), w.texts.end(),
              [](const RunScratch::TextKey& x, const RunScratch::TextKey& y) {
                  if (int c = x.day.compare(y.day)) return c < 0;
                  if (int c = x.branch.compare(y.branch)) return c < 0;
                  return x.item < y.item;
              });
}

// The order the rows are written in (into `w.order`): first the stored rows,
// updated in row id order, which is the table's page order; then the new
// rows, inserted by day, then warehouse and item (the primary key's order
// within a day).
void writeOrder(const ResultBuffer& buffer, const std::vector<int64_t>& stored, RunScratch& w) {
    w.updates.clear();
    w.packed.clear();
    bool packs = true;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const auto row = static_cast<uint32_t>(i);
        if (stored[i] == kUnchanged) continue;
        if (stored[i] != kNotStored) {
            w.updates.emplace_back(w.rowids[static_cast<size_t>(stored[i])], row);
        } else if (packs) {
            packs = packKey(buffer[i], row, w.packed.emplace_back());
        }
    }
    std::sort(w.updates.begin(), w.updates.end());
    w.order.clear();
    w.order.reserve(buffer.size());
    for (const auto& u : w.updates) w.order.push_back(u.second);
    if (packs) {
        std::sort(w.packed.begin(), w.packed.end(),
                  [](const RunScratch::PackedKey& x, const RunScratch::PackedKey& y) {
                      for (size_t i = 0; i < 3; ++i)
                          if (x.word[i] != y.word[i]) return x.word[i] < y.word[i];
                      return x.word[3] < y.word[3];
                  });
        for (const RunScratch::PackedKey& k : w.packed) w.order.push_back(k.row);
    } else {
        textKeys(buffer, stored, w);
        for (const RunScratch::TextKey& k : w.texts) w.order.push_back(k.row);
    }
}

}  // namespace

host::Status SettlementEngine::save() {
    host::ui::BusyScope busy(port_);
    // A figure the database would keep rounded stores nothing.
    if (host::Status s = checkStoredFigures(buffer_); !s) return s;
    RunCache cache(tx_, cacheKib());
    // The caller's unit of work when one is open (a run that read its
    // sources in it): joined, committed by the caller. Else a unit of its own.
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure(tx_);
    if (host::Status s = saveRows(); !s) return s;
    if (!unit.commit()) return databaseFailure(tx_);
    return {};
}

// How this engine's updates find their rows: by row id on SQLite, whose
// tables have one (the rows' pages visited in order, no key index read), by
// the table's key elsewhere.
UpdateBy SettlementEngine::updateBy() const {
    return tx_.engine().rowIds() ? UpdateBy::RowId : UpdateBy::Key;
}

// The stored rows of the range: each either a result row's (`stored`: its
// place among the keys read, or kUnchanged when it holds the row's figures)
// or one to delete (`gone`: the same). On SQLite the keys are read from the
// day (period) index alone, each key's row id with it (`rowids`) for the
// update; on a server with the figures, compared with the result rows.
host::Status SettlementEngine::readStoredKeys(std::vector<int64_t>& stored,
                                              std::vector<int64_t>& gone) {
    auto fail = [&]() { return databaseFailure(tx_); };
    const Form f = form();
    const settle::DayRange range = collectRange();
    const bool daily = f == Form::Daily;
    const bool byRowId = updateBy() == UpdateBy::RowId;
    const bool compares = !byRowId;
    host::db::Statement keys = tx_.prepare(
        std::string("SELECT ") + (byRowId ? "rowid" : "0") + ", branch_no, item_no, oper_date" +
        (compares ? ", " + StoredRows::columns(f) : std::string()) + " FROM " + savedTable(f) +
        (daily ? " WHERE oper_date >= ? AND oper_date <= ?" : " WHERE oper_date = ?"));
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
    RunScratch& w = *scratch_;
    w.rowids.clear();
    w.keyEnds.clear();
    w.keyTexts.clear();
    w.storedRows.clear(f);
    host::db::SqlCode rc;
    while ((rc = keys.step()) == host::db::kSqlOk) {
        w.rowids.push_back(keys.columnInt(0));
        for (int c = 1; c <= 3; ++c) {
            w.keyTexts.append(keys.columnText(c));
            w.keyEnds.push_back(static_cast<uint32_t>(w.keyTexts.size()));
        }
        if (compares) w.storedRows.add(keys, 4);
    }
    keys.reset();
    if (rc == host::db::kSqlFailed) return fail();
    w.keys.resize(w.rowids.size());
    const std::string_view all(w.keyTexts);
    for (size_t k = 0, from = 0; k < w.keys.size(); ++k) {
        std::string_view part[3];
        for (int c = 0; c < 3; ++c) {
            const size_t to = w.keyEnds[k * 3 + static_cast<size_t>(c)];
            part[c] = all.substr(from, to - from);
            from = to;
        }
        w.keys[k] = {part[0], part[1], part[2]};
    }
    buffer_.findEach(w.keys, w.found);
    for (size_t k = 0; k < w.found.size(); ++k) {
        if (w.found[k] < 0) {
            gone.push_back(static_cast<int64_t>(k));
            continue;
        }
        const auto row = static_cast<size_t>(w.found[k]);
        stored[row] =
            compares && w.storedRows.same(k, buffer_[row]) ? kUnchanged : static_cast<int64_t>(k);
    }
    return {};
}

// Deletes the stored rows the result no longer has (`gone`: their places
// among the keys read, which come in key order), many in one statement.
host::Status SettlementEngine::deleteRows(const std::vector<int64_t>& gone) {
    if (gone.empty()) return {};
    if (updateBy() == UpdateBy::Key) return deleteArrays(gone);
    constexpr size_t kPerRow = 3;
    const size_t chunk = rowsPerStatement(kPerRow);
    const RunScratch& w = *scratch_;
    for (size_t from = 0; from < gone.size(); from += chunk) {
        const size_t n = std::min(chunk, gone.size() - from);
        const size_t size = statementRows(n, chunk);
        host::db::Statement del = tx_.prepare(deleteRowsSql(form(), size));
        if (!del.valid()) return databaseFailure(tx_);
        del.reset();
        int i = 1;
        for (size_t g = from; g < from + n; ++g) {
            const ResultBuffer::Key& key = w.keys[static_cast<size_t>(gone[g])];
            del.bindTextInPlace(i++, key.day);
            del.bindTextInPlace(i++, key.branch);
            del.bindTextInPlace(i++, key.item);
        }
        for (const int end = static_cast<int>(size * kPerRow); i <= end; ++i) del.bindNull(i);
        const host::db::SqlCode rc = del.step();
        del.clearBindings();
        if (rc == host::db::kSqlFailed) return databaseFailure(tx_);
    }
    return {};
}

// Writes the buffer rows `rows`, in their order, as many to a statement as
// one takes (statementRows()): inserted (`update` false) or updated in place.
host::Status SettlementEngine::writeRows(const uint32_t* rows, size_t count, bool update) {
    if (count == 0) return {};
    const Form f = form();
    const UpdateBy by = updateBy();
    if (by == UpdateBy::Key) return writeArrays(rows, count, update);
    const bool byRowId = update && by == UpdateBy::RowId;
    const size_t perRow = update ? updateParameters(f, by) : insertParameters(f);
    const size_t chunk = rowsPerStatement(perRow);
    const int nums = savedNumbers(f);
    const RunScratch& w = *scratch_;
    // Full statements run one after the other with one statement, whose
    // bindings stay from one to the next: a parameter is bound again only
    // where its value differs. Cleared when done.
    host::db::Statement st;
    std::optional<Bindings> bound;
    size_t preparedFor = 0;
    for (size_t from = 0; from < count; from += chunk) {
        const size_t n = std::min(chunk, count - from);
        const size_t size = statementRows(n, chunk);
        if (size != preparedFor) {
            bound.reset();
            st = tx_.prepare(update ? updateRowsSql(f, size, by) : insertRowsSql(f, size));
            if (!st.valid()) return databaseFailure(tx_);
            bound.emplace(st);
            preparedFor = size;
        }
        st.reset();
        int i = 1;
        for (size_t k = from; k < from + n; ++k) {
            const ResultRow& r = buffer_[rows[k]];
            try {
                i = bindValues(*bound, r, nums, i);
            } catch (const std::overflow_error&) {
                return overflowFailure(r.branch_no, r.item_no);
            }
            if (byRowId) {
                bound->integer(i++, w.rowids[static_cast<size_t>(w.stored[rows[k]])]);
            } else {
                bound->text(i++, std::string_view(r.branch_no));
                bound->text(i++, std::string_view(r.item_no));
                bound->text(i++, std::string_view(r.oper_date));
            }
        }
        // The statement's rows past the last: null, written nowhere.
        for (const int end = static_cast<int>(size * perRow); i <= end; ++i) bound->null(i);
        if (st.step() == host::db::kSqlFailed) {
            st.reset();
            return databaseFailure(tx_);
        }
    }
    st.reset();
    return {};
}

// On a server: the stored rows `gone` deleted by one statement of three
// arrays of keys.
host::Status SettlementEngine::deleteArrays(const std::vector<int64_t>& gone) {
    const RunScratch& w = *scratch_;
    ArrayColumns keys(3);
    for (const int64_t g : gone) {
        const ResultBuffer::Key& key = w.keys[static_cast<size_t>(g)];
        keys.text(0, key.branch);
        keys.text(1, key.item);
        keys.text(2, key.day);
    }
    return runArrays(deleteArraysSql(form()), keys);
}

// On a server: the buffer rows `rows` written by one statement whose
// parameters are the rows' columns as arrays (array_rows.h).
host::Status SettlementEngine::writeArrays(const uint32_t* rows, size_t count, bool update) {
    const Form f = form();
    const int nums = savedNumbers(f);
    ArrayColumns a(valueColumns(f).size() + 3);
    for (size_t k = 0; k < count; ++k) {
        const ResultRow& r = buffer_[rows[k]];
        size_t i = 0;
        try {
            i = appendValues(a, r, nums, 0);
        } catch (const std::overflow_error&) {
            return overflowFailure(r.branch_no, r.item_no);
        }
        a.text(i++, std::string_view(r.branch_no));
        a.text(i++, std::string_view(r.item_no));
        a.text(i, std::string_view(r.oper_date));
    }
    return runArrays(update ? updateArraysSql(f) : insertArraysSql(f), a);
}

host::Status SettlementEngine::runArrays(const std::string& sql, ArrayColumns& columns) {
    host::db::Statement st = tx_.prepare(sql);
    if (!st.valid()) return databaseFailure(tx_);
    st.reset();
    for (size_t c = 0; c < columns.columns(); ++c)
        st.bindTextInPlace(static_cast<int>(c) + 1, columns.array(c));
    const host::db::SqlCode rc = st.step();
    st.clearBindings();
    if (rc == host::db::kSqlFailed) return databaseFailure(tx_);
    return {};
}

host::Status SettlementEngine::saveRows() {
    RunScratch& w = *scratch_;
    std::vector<int64_t>& stored = w.stored;
    stored.assign(buffer_.size(), kNotStored);
    w.gone.clear();
    if (host::Status s = readStoredKeys(stored, w.gone); !s) return s;
    if (host::Status s = deleteRows(w.gone); !s) return s;
    writeOrder(buffer_, stored, w);
    const size_t updates = w.updates.size();
    if (host::Status s = writeRows(w.order.data(), updates, true); !s) return s;
    return writeRows(w.order.data() + updates, w.order.size() - updates, false);
}

}  // namespace settlement
