#include "settlement/lookups.h"

#include "host/db/sql_code.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace settlement {

namespace {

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

// A slot of the index over the keys a valuation asks (costPrices).
struct AskedSlot {
    uint32_t hash = 0;
    uint32_t key = 0;  // key index + 1; 0 = empty
};

}  // namespace

void PriceLookups::Table::add(std::string_view key, const Num& value) {
    bool added;
    index_.findOrAdd(
        keyHash(key), entries_.size(), [&](size_t entry) { return keyOf(entry) == key; }, &added);
    if (!added) return;
    entries_.push_back(
        Entry{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), Cell(value)});
    keys_.append(key);
}

const Cell* PriceLookups::Table::find(std::string_view key) const {
    const long entry = index_.find(keyHash(key), [&](size_t e) { return keyOf(e) == key; });
    return entry < 0 ? nullptr : &entries_[static_cast<size_t>(entry)].value;
}

int PriceLookups::load(Table& into, const char* sql, int keyColumns) {
    if (into.state != 0) return into.state;
    // The statement's own columns are read in place: no value objects per
    // row. A number reads as the cursor would give it (REAL to fifteen
    // digits), then rounded to four places.
    host::db::Statement st = tx_.prepare(sql);
    if (!st.valid()) return into.state = -1;
    st.reset();
    int rc;
    std::string key;
    while ((rc = st.step()) == 0) {
        key.clear();
        for (int c = 0; c < keyColumns; ++c) {
            if (c) key.push_back('\x1f');
            if (!st.columnIsNull(c)) key.append(st.columnText(c));
        }
        const Num value = st.columnNumber(keyColumns, 4);
        into.add(key, value);
    }
    st.reset();
    return into.state = rc == host::db::kSqlNotFound ? 1 : -1;
}

Lookup PriceLookups::get(const Table& in, std::string_view key, int state) {
    if (state < 0) return {-1, std::nullopt};
    const Cell* v = in.find(key);
    if (!v) return {100, std::nullopt};
    return {0, Num(*v)};
}

bool PriceLookups::holdSnapshot() {
    if (snapshot_.isOpen() || tx_.inTransaction()) return true;
    snapshot_ = tx_.declare("SELECT 1 FROM bi_t_item_info");
    std::vector<host::Value> row;
    return snapshot_.open() >= 0 && snapshot_.fetch(row) >= 0;
}

Lookup PriceLookups::point(host::db::Statement& st, std::string_view a, std::string_view b) {
    st.reset();
    st.bindText(1, a);
    if (st.parameterCount() > 1) st.bindText(2, b);
    const int rc = st.step();
    Lookup out{rc == host::db::kSqlOk
                   ? host::db::kSqlOk
                   : (rc == host::db::kSqlNotFound ? host::db::kSqlNotFound : host::db::kSqlFailed),
               std::nullopt};
    if (rc == 0) out.value = st.columnNumber(0, 4);
    st.reset();
    return out;
}

long PriceLookups::rowsOf(const char* table) {
    host::db::Statement st = tx_.prepare(std::string("SELECT max(rowid) FROM ") + table);
    if (!st.valid()) return -1;
    st.reset();
    const int rc = st.step();
    const long rows = rc == 0 ? static_cast<long>(st.columnInt(0)) : 0;
    st.reset();
    return rc == -1 ? -1 : rows;
}

int PriceLookups::byKey(Table& table, const char* name) {
    if (table.state != 0) return 0;
    if (table.pointsLeft < 0) {
        const long rows = rowsOf(name);
        if (rows < 0) return -1;
        table.pointsLeft = std::min(pointLookups_, rows / 2);
    }
    if (table.pointsLeft == 0) return 0;
    --table.pointsLeft;
    return 1;
}

Lookup PriceLookups::itemPrice(std::string_view item) {
    if (const int k = byKey(items_, "bi_t_item_info"); k != 0) {
        if (k < 0 || !holdSnapshot()) return {-1, std::nullopt};
        host::db::Statement st = tx_.prepare("SELECT price FROM bi_t_item_info WHERE item_no = ?");
        if (!st.valid()) return {-1, std::nullopt};
        return point(st, item);
    }
    const int state = load(items_, "SELECT item_no, price FROM bi_t_item_info", 1);
    return get(items_, item, state);
}

// The distinct keys answered from the table read whole (read now, once).
bool PriceLookups::costsFromTable(const std::vector<CostKey>& keys,
                                  const std::vector<uint32_t>& distinct,
                                  std::vector<Lookup>& answers) {
    if (load(costs_, "SELECT branch_no, item_no, ifnull(cost_price, 0) FROM ic_t_branch_stock", 2) <
        0)
        return false;
    std::string key;
    for (const uint32_t i : distinct) {
        key.assign(keys[i].branch).push_back('\x1f');
        key.append(keys[i].item);
        answers[i] = get(costs_, key, costs_.state);
    }
    return true;
}

// The distinct keys answered by key, in key order: the lookups walk the index
// and the table page after page instead of at random.
bool PriceLookups::costsByKey(const std::vector<CostKey>& keys, std::vector<uint32_t> distinct,
                              std::vector<Lookup>& answers) {
    std::sort(distinct.begin(), distinct.end(), [&](uint32_t x, uint32_t y) {
        if (int c = keys[x].branch.compare(keys[y].branch)) return c < 0;
        return keys[x].item < keys[y].item;
    });
    host::db::Statement st = tx_.prepare(
        "SELECT ifnull(cost_price, 0) FROM ic_t_branch_stock WHERE branch_no = ? AND item_no = "
        "?");
    if (!st.valid()) return false;
    for (const uint32_t i : distinct) {
        answers[i] = point(st, keys[i].branch, keys[i].item);
        if (answers[i].status == -1) return false;
    }
    return true;
}

bool PriceLookups::costPrices(const std::vector<CostKey>& keys, std::vector<Lookup>& answers) {
    answers.assign(keys.size(), Lookup{100, std::nullopt});
    if (keys.empty()) return true;

    // An open-addressing index over the keys asked (a power of two of slots,
    // at most half full; a slot keeps the key's hash, so that a probe reaches
    // into the caller's key texts only on a likely match). A key asked again
    // is answered once and copied.
    auto hashOf = [](std::string_view branch, std::string_view item) {
        const std::hash<std::string_view> h;
        const uint64_t x = h(branch) * 0x9e3779b97f4a7c15ull ^ h(item);
        return x ^ (x >> 32);
    };
    size_t size = 16;
    while (size < keys.size() * 2) size *= 2;
    const size_t mask = size - 1;
    std::vector<AskedSlot> slots(size);
    // The slot holding the key, or the empty slot where it would go.
    auto probe = [&](uint64_t h, std::string_view branch, std::string_view item) -> AskedSlot& {
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            AskedSlot& slot = slots[s];
            if (slot.key == 0) return slot;
            if (slot.hash != static_cast<uint32_t>(h)) continue;
            const CostKey& k = keys[slot.key - 1];
            if (k.item == item && k.branch == branch) return slot;
        }
    };
    // Eight bits per slot, one set per key: most rows of a table read whole
    // are not asked for, and the bits, an eighth of the index's size, tell
    // nearly all of them apart without reaching into the index.
    const int bitShift = 64 - (__builtin_ctzll(size) + 3);
    std::vector<uint64_t> bits(size / 8);
    auto bitOf = [bitShift](uint64_t h) { return (h * 0xff51afd7ed558ccdull) >> bitShift; };
    std::vector<uint32_t> distinct, sameAs(keys.size(), UINT32_MAX);
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint64_t h = hashOf(keys[i].branch, keys[i].item);
        AskedSlot& slot = probe(h, keys[i].branch, keys[i].item);
        if (slot.key == 0) {
            slot = AskedSlot{static_cast<uint32_t>(h), static_cast<uint32_t>(i + 1)};
            distinct.push_back(static_cast<uint32_t>(i));
            const uint64_t b = bitOf(h);
            bits[b / 64] |= uint64_t{1} << (b % 64);
        } else {
            sameAs[i] = slot.key - 1;
        }
    }

    const long rows = costs_.state == 1 ? 0 : rowsOf("ic_t_branch_stock");
    if (rows < 0 || !holdSnapshot()) return false;
    const long asked = static_cast<long>(distinct.size());
    // A run that asks again after a pass over the whole table (a daily run,
    // day after day) reads the table whole once and answers from it.
    if (costs_.state == 1 || (costs_.state == 0 && wholePasses_ > 0 &&
                              !(asked <= pointLookups_ && asked * rowsPerLookup_ <= rows))) {
        if (!costsFromTable(keys, distinct, answers)) return false;
    } else if (asked <= pointLookups_ && asked * rowsPerLookup_ <= rows) {
        if (!costsByKey(keys, distinct, answers)) return false;
    } else {
        // One pass over the table; the first row of a key wins.
        ++wholePasses_;
        host::db::Statement st =
            tx_.prepare("SELECT branch_no, item_no, ifnull(cost_price, 0) FROM ic_t_branch_stock");
        if (!st.valid()) return false;
        st.reset();
        int rc;
        while ((rc = st.step()) == 0) {
            const std::string_view branch = st.columnText(0), item = st.columnText(1);
            const uint64_t h = hashOf(branch, item), b = bitOf(h);
            if (!(bits[b / 64] >> (b % 64) & 1)) continue;
            const uint32_t key = probe(h, branch, item).key;
            if (key == 0 || answers[key - 1].status == 0) continue;
            answers[key - 1] = Lookup{0, st.columnNumber(2, 4)};
        }
        st.reset();
        if (rc != host::db::kSqlNotFound) return false;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        if (sameAs[i] != UINT32_MAX) answers[i] = answers[sameAs[i]];
    return true;
}

bool readPeriodRows(host::db::Transaction& tx, const std::string& period,
                    std::vector<PreviousRow>& rows) {
    rows.clear();
    auto cursor = tx.declare(
        "SELECT branch_no, item_no, avg_inprice, settle_qty, settle_amt FROM ic_t_total_inout_info "
        " WHERE oper_date = :ym");
    if (cursor.open({{"ym", host::Value(period)}}) < 0) return false;
    std::vector<host::Value> v;
    int rc;
    while ((rc = cursor.fetch(v)) == 0)
        rows.push_back({v[0].isNull() ? "" : v[0].toString(), v[1].isNull() ? "" : v[1].toString(),
                        toNum(v[2]), toNum(v[3]), toNum(v[4])});
    cursor.close();
    return rc == host::db::kSqlNotFound;
}

}  // namespace settlement
