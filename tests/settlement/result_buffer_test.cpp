// The result rows' keyed lookup against a plain map over many keys: every key
// is found again, the rows keep first-appearance order, the daily form tells
// days apart and the period form does not.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "settlement/result_buffer.h"

namespace settlement {
namespace {

TEST(ResultBufferTest, FindsEveryKeyLikeAPlainMapThroughGrowth) {
    for (Form form : {Form::Daily, Form::Period}) {
        ResultBuffer buffer(form);
        std::map<std::tuple<std::string, std::string, std::string>, size_t> expected;
        std::mt19937 rng(5);
        // Codes with quotes, separators and a shared prefix, over several
        // growths of the index.
        for (int i = 0; i < 6000; ++i) {
            const std::string branch = "0'" + std::to_string(rng() % 7);
            const std::string item = "69\x1f" + std::to_string(rng() % 900);
            const std::string day = "2024-03-0" + std::to_string(1 + rng() % 3);
            const std::string keyDay = form == Form::Daily ? day : "";
            bool created = false;
            ResultRow& row = buffer.findOrAppend(branch, item, day,
                                                 form == Form::Daily ? day : "202403", &created);
            auto [it, fresh] = expected.try_emplace({branch, item, keyDay}, buffer.size() - 1);
            ASSERT_EQ(created, fresh) << branch << " " << item << " " << day;
            ASSERT_EQ(&row, &buffer[it->second]);
            EXPECT_EQ(row.branch_no, branch);
            EXPECT_EQ(row.item_no, item);
            EXPECT_EQ(row.oper_date, form == Form::Daily ? day : "202403");
        }
        ASSERT_EQ(buffer.size(), expected.size());
        for (const auto& [key, index] : expected)
            EXPECT_EQ(buffer.find(std::get<0>(key), std::get<1>(key), std::get<2>(key)),
                      static_cast<long>(index));
        EXPECT_EQ(buffer.find("0'9",
                              "69\x1f"
                              "1",
                              "2024-03-01"),
                  -1);
        // All at once: every stored key, keys that are not there, a key asked
        // twice, and fewer keys than the buffer fetches ahead.
        std::vector<ResultBuffer::Key> many;
        std::vector<long> want;
        for (const auto& [key, index] : expected) {
            many.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key)});
            want.push_back(static_cast<long>(index));
            if (index % 97 == 0) {
                many.push_back({"0'9", std::get<1>(key), std::get<2>(key)});
                want.push_back(-1);
                many.push_back(many[many.size() - 2]);
                want.push_back(static_cast<long>(index));
            }
        }
        std::vector<long> got;
        buffer.findEach(many, got);
        EXPECT_EQ(got, want);
        for (size_t n : {0, 1, 5}) {
            const std::vector<ResultBuffer::Key> few(many.begin(),
                                                     many.begin() + static_cast<long>(n));
            buffer.findEach(few, got);
            EXPECT_EQ(got, std::vector<long>(want.begin(), want.begin() + static_cast<long>(n)));
        }
        size_t i = 0;
        for (const ResultRow& r : buffer.rows()) EXPECT_EQ(&r, &buffer[i++]);
        EXPECT_EQ(i, buffer.size());
        buffer.clear();
        EXPECT_TRUE(buffer.empty());
        buffer.findEach(many, got);
        EXPECT_EQ(got, std::vector<long>(many.size(), -1));
        EXPECT_EQ(buffer.find("0'1",
                              "69\x1f"
                              "1",
                              "2024-03-01"),
                  -1);
        // A cleared buffer starts again with fresh rows.
        ResultRow& again = buffer.findOrAppend("0'1", "x", "2024-03-01", "2024-03-01");
        EXPECT_EQ(again[in_qty], Num(host::Decimal(0)));
        EXPECT_FALSE(again[sale_cost_tax]);
    }
}

}  // namespace
}  // namespace settlement

namespace settlement {
namespace {

using host::Decimal;

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// A cell gives back exactly the decimal it was given (scale included), in
// 64 bits or, when the units do not fit, on the heap; adding keeps it exact
// across that edge and a null cell stays null.
TEST(CellTest, HoldsAndAddsExactlyAcrossThe64BitEdge) {
    struct Case {
        const char* start;
        const char* added;
        const char* sum;  // toString() of the result
        bool heap;
    };
    const Case cases[] = {
        {"1.5000", "2.2500", "3.75", false},
        {"1.5", "0.0001", "1.5001", false},                                // scales differ
        {"922337203685477.5807", "0.0001", "922337203685477.5808", true},  // past int64 units
        {"-922337203685477.5808", "-0.0001", "-922337203685477.5809", true},
        {"99999999999999999999.123456789012", "-99999999999999999999", "0.123456789012", false},
        {"0.333333333333", "1000000000", "1000000000.333333333333", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Cell cell(dec(c.start));
        EXPECT_EQ(*cell, dec(c.start));
        EXPECT_EQ((*cell).scale(), dec(c.start).scale());
        cell.add(dec(c.added));
        EXPECT_EQ(cell->toString(), c.sum);
        EXPECT_EQ(cell.onHeap(), c.heap);
        Cell copy = cell;  // heap values are copied, not shared
        copy.subtract(dec(c.added));
        EXPECT_EQ(*copy, dec(c.start));
        EXPECT_EQ(cell->toString(), c.sum);
        Cell moved = std::move(copy);
        EXPECT_EQ(moved, Num(dec(c.start)));
    }
    Cell none;
    none.add(dec("1"));
    EXPECT_FALSE(none);
    EXPECT_EQ(none, Num());
    Cell zero(Decimal(0));
    EXPECT_TRUE(zero);
    zero = std::nullopt;
    EXPECT_FALSE(zero);
    EXPECT_EQ(sizeof(Cell), 16u);
}

}  // namespace
}  // namespace settlement
