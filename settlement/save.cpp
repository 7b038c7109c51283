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
// fill are set back to null). Each of the three is one statement over the
// rows bound whole (save_statements.h): on a server every statement is a
// round trip, and a day's save takes as many whatever its rows; SQLite steps
// it a row at a time, binding only the values that differ from the row
// before. The unit of work runs with a page cache that holds the pages it
// touches instead of writing them out and reading them back.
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

// A number rounded to the table's four places: a cell of at most four
// places in 64 bits as its units, any other through its decimal
// (std::overflow_error past the exact range).
void addNumber(host::db::RowSet& rows, const Cell& v) {
    if (!v) {
        rows.null();
        return;
    }
    int64_t units = 0;
    int scale = 0;
    if (v.small(units, scale) && scale <= 4)
        rows.number(units, scale);
    else
        rows.number(v->rounded(4));
}

void addText(host::db::RowSet& rows, const ShortText& v) {
    if (v)
        rows.text(*v);
    else
        rows.null();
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
// among the keys read), by their keys, in one statement.
host::Status SettlementEngine::deleteRows(const std::vector<int64_t>& gone) {
    if (gone.empty()) return {};
    const RunScratch& w = *scratch_;
    host::db::RowSet keys(keyColumns());
    keys.reserve(gone.size());
    for (const int64_t g : gone) {
        const ResultBuffer::Key& key = w.keys[static_cast<size_t>(g)];
        keys.text(key.branch).text(key.item).text(key.day);
    }
    if (tx_.executeEachRow(deleteSql(form()), keys) == host::db::kSqlFailed)
        return databaseFailure(tx_);
    return {};
}

// Writes the buffer rows `rows`, in their order, in one statement:
// inserted (`update` false) or updated in place.
host::Status SettlementEngine::writeRows(const uint32_t* rows, size_t count, bool update) {
    if (count == 0) return {};
    const Form f = form();
    const UpdateBy by = update ? updateBy() : UpdateBy::Key;
    const int nums = savedNumbers(f);
    const RunScratch& w = *scratch_;
    host::db::RowSet set(rowColumns(f, by));
    set.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const ResultRow& r = buffer_[rows[k]];
        try {
            forEachValue(
                r, nums, [&](const Cell& v) { addNumber(set, v); },
                [&](const ShortText& t) { addText(set, t); });
        } catch (const std::overflow_error&) {
            return overflowFailure(r.branch_no, r.item_no);
        }
        if (by == UpdateBy::RowId)
            set.integer(w.rowids[static_cast<size_t>(w.stored[rows[k]])]);
        else
            set.text(r.branch_no).text(r.item_no).text(r.oper_date);
    }
    if (tx_.executeEachRow(update ? updateSql(f, by) : insertSql(f), set) == host::db::kSqlFailed)
        return databaseFailure(tx_);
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
