/*
 * Answers the valuation's item-price and cost-price asks, and reads a period's closing rows. For
 * each table it chooses between lookups by primary key through a read snapshot and reading the
 * whole table into a Table. A Table stores every key text in one string and keeps a hash index
 * over the entries. Its state moves from NotRead to Read or Failed, and a Failed table hands back
 * its stored failure without reading again until forget(). Item prices go one at a time through
 * road(); costPrices picks one strategy for a whole batch.
 */
#include "settlement/lookups.h"

#include "host/db/sql_code.h"
#include "settlement/failures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace settlement {

namespace {

// Null, and any text that does not parse as a number, give nullopt. Decimals and parsed text are
// rounded to four places, and integers are taken exactly.
Num toNum(const host::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.type() == host::ValueType::Decimal) return v.decimal().rounded(4);
    if (v.type() == host::ValueType::Integer) return host::Decimal(v.integer());
    if (auto d = host::Decimal::parse(v.toString())) return d->rounded(4);
    return std::nullopt;
}

uint64_t keyHash(std::string_view key) {
    return host::CodeHash().feedText(key).value();
}

// The two parts are fed separately, so this hash is not keyHash of the '\x1f'-joined text; asked_
// and costs_ each use their own hash.
uint64_t costKeyHash(std::string_view branch, std::string_view item) {
    return host::CodeHash().feed(branch).feed(item).value();
}

}  // namespace

// The candidate position is entries_.size(), so a key already present adds nothing and the first
// value is kept.
void PriceLookups::Table::add(std::string_view key, const Num& value) {
    bool added;
    index_.findOrAdd(
        keyHash(key), entries_.size(), [&](size_t entry) { return keyOf(entry) == key; }, &added);
    if (!added) return;
    entries_.push_back(
        Entry{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), Cell(value)});
    keys_.append(key);
}

// recycle() keeps the index's memory. pointsLeft goes back to -1, so road() measures the table
// again on the next ask.
void PriceLookups::Table::forget() {
    state = TableState::NotRead;
    failure = {};
    pointsLeft = -1;
    keys_.clear();
    entries_.clear();
    index_.recycle();
}

void PriceLookups::forget() {
    items_.forget();
    costs_.forget();
    // Setting wholePasses_ to 0 means the next run does not load the stock table whole just
    // because of an earlier run's pass.
    wholePasses_ = 0;
    snapshot_ = host::db::Cursor();
}

const Cell* PriceLookups::Table::find(std::string_view key) const {
    const long entry = index_.find(keyHash(key), [&](size_t e) { return keyOf(e) == key; });
    return entry < 0 ? nullptr : &entries_[static_cast<size_t>(entry)].value;
}

host::Status PriceLookups::load(Table& into, const char* sql, int keyColumns) {
    if (into.state == TableState::Read) return {};
    // A table that failed once returns the same failure and is never read again.
    if (into.state == TableState::Failed) return into.failure;
    // The statement's own columns are read in place: no value objects per
    // row. A number reads as the cursor would give it (REAL to fifteen
    // digits), then rounded to four places.
    host::db::Statement st = tx_.prepare(sql);
    if (!st.valid()) {
        into.state = TableState::Failed;
        return into.failure = databaseFailure(tx_);
    }
    st.reset();
    host::db::SqlCode rc;
    std::string key;
    while ((rc = st.step()) == host::db::kSqlOk) {
        key.clear();
        // Columns are joined with '\x1f', and a null counts as "": branch "01" and item "A" give
        // "01\x1fA". A null branch with item "A" gives "\x1fA", the same key as an empty branch.
        for (int c = 0; c < keyColumns; ++c) {
            if (c) key.push_back('\x1f');
            if (!st.columnIsNull(c)) key.append(st.columnText(c));
        }
        const Num value = st.columnNumber(keyColumns, 4);
        into.add(key, value);
    }
    // Rows added before the failure stay in the entries, but the Failed state stops load from ever
    // reporting the table as read.
    if (rc != host::db::kSqlNotFound) {
        into.state = TableState::Failed;
        into.failure = databaseFailure(tx_);
        st.reset();
        return into.failure;
    }
    st.reset();
    into.state = TableState::Read;
    return {};
}

// A key with no row gives nullopt; a key that is found gives its stored number, which can itself
// be null.
FoundPrice PriceLookups::get(const Table& in, std::string_view key) {
    const Cell* v = in.find(key);
    if (!v) return std::nullopt;
    return Num(*v);
}

host::Status PriceLookups::holdSnapshot() {
    // Inside an open transaction, or with a cursor already open, nothing more is needed. Fetching
    // one row makes the cursor hold the read; on an empty table the fetch reports not found, which
    // is not a failure.
    if (snapshot_.isOpen() || tx_.inTransaction()) return {};
    snapshot_ = tx_.declare("SELECT 1 FROM bi_t_item_info");
    std::vector<host::Value> row;
    if (snapshot_.open() == host::db::kSqlFailed || snapshot_.fetch(row) == host::db::kSqlFailed)
        return databaseFailure(tx_);
    return {};
}

host::Result<FoundPrice> PriceLookups::point(host::db::Statement& st, std::string_view a,
                                             std::string_view b) {
    st.reset();
    st.bindText(1, a);
    // Single-key statements have one parameter, so b is bound only when there is a second.
    if (st.parameterCount() > 1) st.bindText(2, b);
    const host::db::SqlCode rc = st.step();
    if (rc == host::db::kSqlFailed) {
        host::Status failed = databaseFailure(tx_);
        st.reset();
        return failed;
    }
    FoundPrice out;
    if (rc == host::db::kSqlOk) out = st.columnNumber(0, 4);
    // The reset before returning lets costsByKey run the same statement for the next key.
    st.reset();
    return out;
}

host::Result<long> PriceLookups::rowsOf(const char* table) {
    // Without row ids every key is answered from the table read whole.
    if (pointLookups_ == 0) return 0L;
    host::db::Statement st = tx_.prepare(std::string("SELECT max(rowid) FROM ") + table);
    if (!st.valid()) return databaseFailure(tx_);
    st.reset();
    const host::db::SqlCode rc = st.step();
    if (rc == host::db::kSqlFailed) {
        host::Status failed = databaseFailure(tx_);
        st.reset();
        return failed;
    }
    const long rows = rc == host::db::kSqlOk ? static_cast<long>(st.columnInt(0)) : 0;
    st.reset();
    return rows;
}

host::Result<PriceLookups::Road> PriceLookups::road(Table& table, const char* name) {
    if (table.state != TableState::NotRead) return Road::FromTable;
    if (table.pointsLeft < 0) {
        const host::Result<long> rows = rowsOf(name);
        if (!rows) return rows.status();
        // The key budget is min(pointLookups_, rows / 2). With 30000 rows and 100000 allowed,
        // 15000 asks go by key, and ask 15001 reads the table whole.
        table.pointsLeft = std::min(pointLookups_, *rows / 2);
    }
    if (table.pointsLeft == 0) return Road::FromTable;
    --table.pointsLeft;
    return Road::ByKey;
}

host::Result<FoundPrice> PriceLookups::itemPrice(std::string_view item) {
    const host::Result<Road> r = road(items_, "bi_t_item_info");
    if (!r) return r.status();
    if (*r == Road::ByKey) {
        if (host::Status held = holdSnapshot(); !held) return held;
        // The statement is prepared again for each item asked by key.
        host::db::Statement st = tx_.prepare("SELECT price FROM bi_t_item_info WHERE item_no = ?");
        if (!st.valid()) return databaseFailure(tx_);
        return point(st, item);
    }
    if (host::Status read = load(items_, "SELECT item_no, price FROM bi_t_item_info", 1); !read)
        return read;
    return get(items_, item);
}

// The distinct keys answered from the table read whole (read now, once).
host::Status PriceLookups::costsFromTable(const std::vector<CostKey>& keys,
                                          const std::vector<uint32_t>& distinct,
                                          std::vector<FoundPrice>& answers) {
    if (host::Status read = load(
            costs_, "SELECT branch_no, item_no, COALESCE(cost_price, 0) FROM ic_t_branch_stock", 2);
        !read)
        return read;
    std::string key;
    for (const uint32_t i : distinct) {
        // The key is joined the same way load() builds it, so branch and item find the entry read
        // from the table.
        key.assign(keys[i].branch).push_back('\x1f');
        key.append(keys[i].item);
        answers[i] = get(costs_, key);
    }
    return {};
}

// The distinct keys answered by key, in key order: the lookups walk the index
// and the table page after page instead of at random.
host::Status PriceLookups::costsByKey(const std::vector<CostKey>& keys,
                                      std::vector<uint32_t> distinct,
                                      std::vector<FoundPrice>& answers) {
    // distinct is taken by value, so sorting it by branch and then item leaves the caller's list
    // in its order.
    std::sort(distinct.begin(), distinct.end(), [&](uint32_t x, uint32_t y) {
        if (int c = keys[x].branch.compare(keys[y].branch)) return c < 0;
        return keys[x].item < keys[y].item;
    });
    host::db::Statement st = tx_.prepare(
        "SELECT COALESCE(cost_price, 0) FROM ic_t_branch_stock WHERE branch_no = ? AND item_no = "
        "?");
    if (!st.valid()) return databaseFailure(tx_);
    for (const uint32_t i : distinct) {
        host::Result<FoundPrice> cost = point(st, keys[i].branch, keys[i].item);
        if (!cost) return cost.status();
        // The answer goes to the first occurrence of each key; repeats are copied afterwards by
        // costPrices.
        answers[i] = *std::move(cost);
    }
    return {};
}

namespace {

// Whether keys[i] is the warehouse and item given.
auto sameKeyAs(const std::vector<CostKey>& keys, std::string_view branch, std::string_view item) {
    // The lambda holds keys by reference and branch and item as views, so it is valid only while
    // those stay alive.
    return [&keys, branch, item](size_t i) {
        return keys[i].item == item && keys[i].branch == branch;
    };
}

}  // namespace

void PriceLookups::indexKeys(const std::vector<CostKey>& keys, int bitShift) {
    asked_.recycle();
    asked_.reserve(keys.size());
    distinct_.clear();
    // UINT32_MAX marks a key that is its own first occurrence.
    sameAs_.assign(keys.size(), UINT32_MAX);
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint64_t h = costKeyHash(keys[i].branch, keys[i].item);
        bool added;
        const size_t first =
            asked_.findOrAdd(h, i, sameKeyAs(keys, keys[i].branch, keys[i].item), &added);
        if (added) {
            distinct_.push_back(static_cast<uint32_t>(i));
            // The bit comes from the top bits of the hash (64 - bitShift of them), which always
            // fits in bits_.
            const uint64_t b = h >> bitShift;
            bits_[b / 64] |= uint64_t{1} << (b % 64);
        } else {
            sameAs_[i] = static_cast<uint32_t>(first);
        }
    }
}

host::Status PriceLookups::costsInOnePass(const std::vector<CostKey>& keys, int bitShift,
                                          std::vector<FoundPrice>& answers) {
    // The count makes a later costPrices of the same run load the table whole instead of passing
    // over it again.
    ++wholePasses_;
    host::db::Statement st =
        tx_.prepare("SELECT branch_no, item_no, COALESCE(cost_price, 0) FROM ic_t_branch_stock");
    if (!st.valid()) return databaseFailure(tx_);
    st.reset();
    host::db::SqlCode rc;
    while ((rc = st.step()) == host::db::kSqlOk) {
        const std::string_view branch = st.columnText(0), item = st.columnText(1);
        const uint64_t h = costKeyHash(branch, item), b = h >> bitShift;
        // A clear bit proves the row's key was not asked, so the index is not probed. A set bit
        // can still be another key's, and the index lookup below settles it.
        if (!(bits_[b / 64] >> (b % 64) & 1)) continue;
        const long key = asked_.find(h, sameKeyAs(keys, branch, item));
        if (key < 0) continue;
        FoundPrice& answer = answers[static_cast<size_t>(key)];
        // The first row with a key fills its answer, and later rows with the same key are ignored.
        if (!answer) answer = st.columnNumber(2, 4);
    }
    st.reset();
    // The statement is reset even on failure, and answers filled before the failure stay in place.
    if (rc != host::db::kSqlNotFound) return databaseFailure(tx_);
    return {};
}

host::Status PriceLookups::costPrices(const std::vector<CostKey>& keys,
                                      std::vector<FoundPrice>& answers) {
    answers.assign(keys.size(), std::nullopt);
    if (keys.empty()) return {};

    // The distinct keys asked, found through a flat index over `keys`; a key
    // asked again is answered once and copied.
    // Sixteen bits or more per key, one set per key: most rows of a table
    // read whole are not asked for, and the bits, an eighth of the index's
    // size, tell nearly all of them apart without reaching into the index.
    // A key's bit is taken from the high bits of its hash, its slot from the
    // low bits.
    size_t bitCount = 128;
    while (bitCount < keys.size() * 16) bitCount *= 2;
    // bitCount is a power of two, at least 128 and at least 16 bits per key. For 1000 keys, 16000
    // rounds up to 16384, so bitShift is 64 - 14 = 50 and bits_ holds 256 words.
    const int bitShift = 64 - __builtin_ctzll(bitCount);
    bits_.assign(bitCount / 64, 0);
    indexKeys(keys, bitShift);

    long rows = 0;
    // Once the stock table is loaded its size is not needed: rows stays 0, and the table branch
    // below is taken anyway.
    if (costs_.state != TableState::Read) {
        const host::Result<long> stored = rowsOf("ic_t_branch_stock");
        if (!stored) return stored.status();
        rows = *stored;
    }
    if (host::Status held = holdSnapshot(); !held) return held;
    const long distinctKeys = static_cast<long>(distinct_.size());
    // With 10 rows per lookup and 8000 stored rows, 500 distinct keys cost 5000 and go by key.
    // 1000 keys cost 10000, which is more than the table, so the table is read instead.
    const bool fewKeys = distinctKeys <= pointLookups_ && distinctKeys * rowsPerLookup_ <= rows;
    // A run that asks again after a pass over the whole table (a daily run,
    // day after day) reads the table whole once and answers from it.
    host::Status read;
    // A loaded table answers directly. A table not yet read is loaded when a pass was already made
    // and the keys are not few; few keys go by key; anything else gets one filtered pass.
    if (costs_.state == TableState::Read ||
        (costs_.state == TableState::NotRead && wholePasses_ > 0 && !fewKeys))
        read = costsFromTable(keys, distinct_, answers);
    else if (fewKeys)
        read = costsByKey(keys, distinct_, answers);
    else
        read = costsInOnePass(keys, bitShift, answers);
    if (!read) return read;
    for (size_t i = 0; i < keys.size(); ++i)
        if (sameAs_[i] != UINT32_MAX) answers[i] = answers[sameAs_[i]];
    return {};
}

host::Status readPeriodRows(host::db::Transaction& tx, const std::string& period,
                            std::vector<PreviousRow>& rows) {
    rows.clear();
    auto cursor = tx.declare(
        "SELECT branch_no, item_no, avg_inprice, settle_qty, settle_amt FROM ic_t_total_inout_info "
        " WHERE oper_date = :ym");
    if (cursor.open({{"ym", host::Value(period)}}) == host::db::kSqlFailed)
        return databaseFailure(tx);
    std::vector<host::Value> v;
    host::db::SqlCode rc;
    // Null branch or item reads as "", and the three figures go through toNum, so nulls stay
    // nullopt.
    while ((rc = cursor.fetch(v)) == host::db::kSqlOk)
        rows.push_back({v[0].isNull() ? "" : v[0].toString(), v[1].isNull() ? "" : v[1].toString(),
                        toNum(v[2]), toNum(v[3]), toNum(v[4])});
    cursor.close();
    // The cursor is closed before the fetch code is checked, and rows keeps whatever was read
    // before a failure.
    if (rc != host::db::kSqlNotFound) return databaseFailure(tx);
    return {};
}

}  // namespace settlement
