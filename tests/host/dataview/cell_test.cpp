// The grid's 12-byte cells at the edges of what they hold inline: texts around
// the 11-byte limit (also cut inside a UTF-8 character), packed texts of
// digits up to 22 characters, long texts in the
// arena, decimals too wide for 64 bits, negative units, dates and times before
// and after 1970. Each case goes through the cell alone, then through a grid:
// retrieve, find, sort, edit with the original kept, and update.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/dataview/cell.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"

using host::db::kSqlOk;

using namespace host;
using namespace host::dataview;

namespace {

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

struct CellCase {
    const char* type;
    Value in;
    Cell::Tag tag;
    Value out;  // the value read back
};

std::vector<CellCase> cellCases() {
    const std::string e = "\xC3\xA9";  // é, two bytes
    return {
        {"char(80)", Value(""), Cell::ShortText, Value("")},
        {"char(80)", Value("abcdefghijk"), Cell::ShortText, Value("abcdefghijk")},
        {"char(80)", Value("abcdefghijkl"), Cell::LongText, Value("abcdefghijkl")},
        {"char(80)", Value("abcdefghi" + e), Cell::ShortText, Value("abcdefghi" + e)},
        {"char(80)", Value("abcdefghij" + e), Cell::LongText, Value("abcdefghij" + e)},
        {"char(80)", Value("商品名ab"), Cell::ShortText, Value("商品名ab")},
        {"char(80)", Value("商品名称"), Cell::LongText, Value("商品名称")},
        // Texts of digits and - . : / + and blank, up to 22 characters, are packed in the cell.
        {"char(80)", Value("6901234567890"), Cell::ShortText, Value("6901234567890")},
        {"char(80)", Value("2026-03-01 10:00:00"), Cell::ShortText, Value("2026-03-01 10:00:00")},
        {"char(80)", Value("+86 10/2:3.4-5 "), Cell::ShortText, Value("+86 10/2:3.4-5 ")},
        {"char(80)", Value("1234567890123456789012"), Cell::ShortText,
         Value("1234567890123456789012")},
        {"char(80)", Value("12345678901234567890123"), Cell::LongText,
         Value("12345678901234567890123")},
        {"char(80)", Value("690123456789A"), Cell::LongText, Value("690123456789A")},
        {"char(80)", Value("69012345678" + e), Cell::LongText, Value("69012345678" + e)},
        {"char(80)", Value(std::string("ab\0cd", 5)), Cell::ShortText,
         Value(std::string("ab\0cd", 5))},
        {"char", Value(std::string(300, 'x')), Cell::LongText, Value(std::string(300, 'x'))},
        {"char", Value(std::string(70000, 'y') + "z"), Cell::LongText,
         Value(std::string(70000, 'y') + "z")},
        {"decimal(4)", Value("-12.3456"), Cell::Dec, Value(dec("-12.3456"))},
        {"decimal(4)", Value("-0.0001"), Cell::Dec, Value(dec("-0.0001"))},
        {"decimal(4)", Value("922337203685477.5807"), Cell::Dec,
         Value(dec("922337203685477.5807"))},
        {"decimal(4)", Value("922337203685477.5808"), Cell::BigDec,
         Value(dec("922337203685477.5808"))},
        {"decimal(4)", Value("-12345678901234567.8901"), Cell::BigDec,
         Value(dec("-12345678901234567.8901"))},
        {"number", Value("-5"), Cell::Dec, Value(dec("-5"))},
        {"number", Value("123456789012345678901234.5"), Cell::BigDec,
         Value(dec("123456789012345678901234.5"))},
        {"long", Value(INT64_MIN), Cell::Int, Value(INT64_MIN)},
        {"long", Value(int64_t(-1)), Cell::Int, Value(int64_t(-1))},
        {"date", Value("1900-01-01"), Cell::Day, Value(Date{1900, 1, 1})},
        {"date", Value("2026-03-01"), Cell::Day, Value(Date{2026, 3, 1})},
        {"datetime", Value("1969-12-31 23:59:59"), Cell::Micros,
         Value(DateTime{Date{1969, 12, 31}, Time{23, 59, 59}})},
        {"datetime", Value("2026-03-01 23:59:59.999999"), Cell::Micros,
         Value(DateTime{Date{2026, 3, 1}, Time{23, 59, 59, 999999}})},
        {"time", Value("23:59:59.5"), Cell::TimeOfDay, Value(Time{23, 59, 59, 500000})},
    };
}

ColumnType typeOf(const char* text) {
    auto t = ColumnType::parse(text);
    EXPECT_TRUE(t) << text;
    return *t;
}

}  // namespace

TEST(Cells, ValuesSurviveTheCell) {
    Arena arena, other;
    // The second arena holds other texts first, so equal values lie at other offsets.
    for (int i = 0; i < 5000; ++i) other.add("filler text " + std::to_string(i));
    int n = 0;
    for (const CellCase& c : cellCases()) {
        SCOPED_TRACE(::testing::Message() << "case " << n++ << " " << c.type);
        auto cell = toCell(c.in, typeOf(c.type), arena);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->tag(), c.tag);
        EXPECT_EQ(toValue(*cell, arena), c.out);
        EXPECT_EQ(cellText(*cell, arena), c.out.toString());
        Cell copy = *cell;  // cells are plain bytes: a copy reads the same
        EXPECT_EQ(toValue(copy, arena), c.out);
        auto again = toCell(c.out, typeOf(c.type), other);
        ASSERT_TRUE(again);
        EXPECT_TRUE(sameValue(*cell, arena, *again, other));
        EXPECT_FALSE(sameValue(*cell, arena, Cell(), other));
    }
}

// A cell's text compared where the cell keeps it (as it is, packed four bits
// a character, in the arena) with the same text and with texts one character
// off at either end, one shorter and one longer; a cell of another kind
// holds no text.
TEST(Cells, TextEqualsComparesEveryTextWhereTheCellKeepsIt) {
    Arena arena;
    for (const CellCase& c : cellCases()) {
        auto cell = toCell(c.in, typeOf(c.type), arena);
        ASSERT_TRUE(cell);
        const bool text = c.tag == Cell::ShortText || c.tag == Cell::LongText;
        const std::string same = c.out.toString();
        SCOPED_TRACE(same.substr(0, 40));
        EXPECT_EQ(cell->textEquals(same, arena), text);
        std::vector<std::string> others = {same + "0", same + " "};
        if (!same.empty()) {
            others.push_back(same.substr(0, same.size() - 1));
            for (size_t at : {size_t{0}, same.size() - 1, same.size() / 2}) {
                std::string changed = same;
                changed[at] = changed[at] == '1' ? '2' : '1';
                others.push_back(changed);
            }
        }
        for (const std::string& other : others) EXPECT_FALSE(cell->textEquals(other, arena));
    }
}

TEST(Cells, ArenaKeepsEveryTextAcrossBlocks) {
    Arena arena;
    std::mt19937 rng(7);
    std::vector<std::pair<uint64_t, std::string>> kept;
    for (int i = 0; i < 40000; ++i) {
        std::string text(12 + rng() % 60, static_cast<char>('a' + i % 26));
        text += std::to_string(i);
        if (i % 5000 == 17) text = std::string(20000 + rng() % 150000, 'L') + std::to_string(i);
        kept.emplace_back(arena.add(text), text);
        if (i % 97 == 0) {
            // A text taken from the arena itself, while the block it lies in may grow.
            const auto& [off, src] = kept[rng() % kept.size()];
            std::string_view view = arena.at(off, static_cast<uint32_t>(src.size()));
            uint64_t at = arena.add(view);
            kept.emplace_back(at, src);
        }
    }
    for (const auto& [off, text] : kept)
        ASSERT_EQ(arena.at(off, static_cast<uint32_t>(text.size())), text);
    EXPECT_GE(arena.bytes(), kept.size() * 12);
    arena.clear();
    EXPECT_EQ(arena.bytes(), 0u);
    uint64_t off = arena.add("after the clear, again");
    EXPECT_EQ(arena.at(off, 22), "after the clear, again");
}

class CellGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        tx = std::move(opened).valueOr(nullptr);
        // n holds every 64-bit integer: a bigint (an integer column holds
        // 32 bits on the server, and the grid's update checks against that).
        ASSERT_EQ(tx->execute("CREATE TABLE edge (id INTEGER PRIMARY KEY, t TEXT, d TEXT, n "
                              "BIGINT, dt TEXT, da TEXT, tm TEXT)"),
                  kSqlOk);
        auto loaded = loadDefinition(R"Y(name: edge
sql: SELECT id, t, d, n, dt, da, tm FROM edge
columns:
  - {name: id, db: edge.id, type: long}
  - {name: t, db: edge.t, type: char}
  - {name: d, db: edge.d, type: decimal(4)}
  - {name: n, db: edge.n, type: long}
  - {name: dt, db: edge.dt, type: datetime}
  - {name: da, db: edge.da, type: date}
  - {name: tm, db: edge.tm, type: time}
update:
  table: edge
  keys: [id]
  updatable: [t, d, n, dt, da, tm]
  where: key_and_modified
)Y",
                                     "edge.yaml");
        ASSERT_TRUE(loaded) << loaded.message();
        def = std::move(loaded).valueOr(nullptr);
    }

    std::unique_ptr<ResultGrid> grid() {
        auto g = std::make_unique<ResultGrid>(def);
        g->setTransaction(tx.get());
        return g;
    }

    std::unique_ptr<db::Transaction> tx;
    std::shared_ptr<const Definition> def;
};

TEST_F(CellGrid, EdgeValuesThroughFindSortEditAndUpdate) {
    // Rows pair each text case with the numbers and dates of the other cases.
    std::vector<Value> texts, decimals, longs, datetimes, dates, times;
    for (const CellCase& c : cellCases()) {
        std::string type = c.type;
        if (type.rfind("char", 0) == 0)
            texts.push_back(c.out);
        else if (type == "decimal(4)")
            decimals.push_back(c.out);
        else if (type == "long")
            longs.push_back(c.out);
        else if (type == "datetime")
            datetimes.push_back(c.out);
        else if (type == "date")
            dates.push_back(c.out);
        else if (type == "time")
            times.push_back(c.out);
    }
    const long rows = static_cast<long>(texts.size());
    auto pick = [](const std::vector<Value>& v, long r) {
        return v[static_cast<size_t>(r) % v.size()];
    };

    auto writer = grid();
    for (long r = 0; r < rows; ++r) {
        long row = writer->insertRow(0);
        ASSERT_GT(row, 0);
        EXPECT_EQ(writer->setItem(row, "id", Value(int64_t(r + 1))), 1);
        EXPECT_EQ(writer->setItem(row, "t", texts[r]), 1);
        EXPECT_EQ(writer->setItem(row, "d", pick(decimals, r)), 1);
        EXPECT_EQ(writer->setItem(row, "n", pick(longs, r)), 1);
        EXPECT_EQ(writer->setItem(row, "dt", pick(datetimes, r)), 1);
        EXPECT_EQ(writer->setItem(row, "da", pick(dates, r)), 1);
        EXPECT_EQ(writer->setItem(row, "tm", pick(times, r)), 1);
    }
    // In the grid every value reads back whole, and every row is found by its
    // text and by its decimal through the find index.
    for (long r = 1; r <= rows; ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        EXPECT_EQ(writer->getItem(r, "t"), texts[r - 1]);
        EXPECT_EQ(writer->getItem(r, "d"), pick(decimals, r - 1));
        EXPECT_EQ(writer->getItem(r, "n"), pick(longs, r - 1));
        EXPECT_EQ(writer->getItem(r, "dt"), pick(datetimes, r - 1));
        EXPECT_EQ(writer->getItem(r, "da"), pick(dates, r - 1));
        EXPECT_EQ(writer->getItem(r, "tm"), pick(times, r - 1));
        const std::string id = std::to_string(r);
        const std::string& text = texts[r - 1].str();
        if (text.find('\0') == std::string::npos) {
            EXPECT_EQ(writer->find("t = " + expr::quoteLiteral(text) + " and id = " + id, 1, rows),
                      r);
        }
        EXPECT_EQ(
            writer->find("d = " + pick(decimals, r - 1).toString() + " and id = " + id, 1, rows),
            r);
    }
    // Sorting by the decimal puts negative and wide units in numeric order.
    ASSERT_EQ(writer->setSort("d A, id A"), 1);
    ASSERT_EQ(writer->sort(), 1);
    for (long r = 2; r <= rows; ++r)
        EXPECT_LE(writer->getItem(r - 1, "d").decimal(), writer->getItem(r, "d").decimal())
            << "row " << r;
    ASSERT_EQ(writer->setSort("id A"), 1);
    ASSERT_EQ(writer->sort(), 1);
    EXPECT_EQ(writer->getItem(1, "t"), texts[0]);

    // The database keeps decimals as doubles (15 digits) and times to the
    // second: the rows written carry decimals it holds exactly.
    const std::vector<Value> stored = {Value(dec("-12.3456")), Value(dec("-0.0001")),
                                       Value(dec("12345678901.2345"))};
    for (long r = 1; r <= rows; ++r) ASSERT_EQ(writer->setItem(r, "d", pick(stored, r - 1)), 1);
    ASSERT_EQ(writer->update(), 1) << writer->lastError();

    auto g = grid();
    ASSERT_EQ(g->retrieve(), rows) << g->lastError();
    for (long r = 1; r <= rows; ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        EXPECT_EQ(g->getItem(r, "t"), texts[r - 1]);
        EXPECT_EQ(g->getItem(r, "d"), pick(stored, r - 1));
        EXPECT_EQ(g->getItem(r, "n"), pick(longs, r - 1));
        DateTime dt = pick(datetimes, r - 1).dateTime();
        dt.time.microsecond = 0;
        EXPECT_EQ(g->getItem(r, "dt"), Value(dt));
        EXPECT_EQ(g->getItem(r, "da"), pick(dates, r - 1));
        Time tm = pick(times, r - 1).time();
        tm.microsecond = 0;
        EXPECT_EQ(g->getItem(r, "tm"), Value(tm));
        const std::string& text = texts[r - 1].str();
        if (text.find('\0') == std::string::npos) {
            EXPECT_EQ(g->find("t = " + expr::quoteLiteral(text) + " and id = " + std::to_string(r),
                              1, rows),
                      r);
        }
    }

    // Edited texts keep their retrieved originals readable while the arena
    // grows, and the update finds each row by its original text.
    const long longRow = static_cast<long>(
        std::find(texts.begin(), texts.end(), Value(std::string(300, 'x'))) - texts.begin() + 1);
    for (long r = 1; r <= rows; ++r)
        ASSERT_EQ(g->setItem(r, "t", Value("edited text number " + std::to_string(r))), 1);
    EXPECT_EQ(g->getItem(longRow, 1, Buffer::Primary, true), Value(std::string(300, 'x')));
    EXPECT_EQ(g->getItem(1, 1, Buffer::Primary, true), texts[0]);
    EXPECT_EQ(g->getItem(3, 1, Buffer::Primary, true), texts[2]);
    ASSERT_EQ(g->setItem(2, "d", Value(dec("-98765.4321"))), 1);
    ASSERT_EQ(g->update(), 1) << g->lastError();
    auto back = grid();
    ASSERT_EQ(back->retrieve(), rows);
    for (long r = 1; r <= rows; ++r)
        EXPECT_EQ(back->getItemString(r, "t"), "edited text number " + std::to_string(r));
    EXPECT_EQ(back->getItem(2, "d"), Value(dec("-98765.4321")));
    EXPECT_EQ(back->find("t = 'edited text number 3'", 1, rows), 3);
}
