// The flat index against a std::unordered_map over the same keys: random
// keys past several growths, and keys that all share one hash so that only
// the caller's test tells them apart.
#include "host/value/flat_index.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Rows {
    std::vector<std::string> keys;
    host::FlatIndex index;
    // The row of `key`, added when new; `hash` as given.
    size_t add(const std::string& key, uint64_t hash, bool* added) {
        const size_t row = index.findOrAdd(
            hash, keys.size(), [&](size_t r) { return keys[r] == key; }, added);
        if (*added) keys.push_back(key);
        return row;
    }
    long find(const std::string& key, uint64_t hash) const {
        return index.find(hash, [&](size_t r) { return keys[r] == key; });
    }
};

TEST(FlatIndex, AgreesWithAMapPastSeveralGrowths) {
    for (bool oneHash : {false, true}) {
        SCOPED_TRACE(oneHash ? "one hash for every key" : "spread hashes");
        std::mt19937 random(7);
        Rows rows;
        std::unordered_map<std::string, size_t> model;
        const int count = oneHash ? 300 : 5000;
        for (int i = 0; i < count; ++i) {
            const std::string key = "K" + std::to_string(random() % (count / 2 + 1));
            const uint64_t hash = oneHash ? 42 : host::CodeHash().feed(key).value();
            bool added;
            const size_t row = rows.add(key, hash, &added);
            auto [it, isNew] = model.emplace(key, model.size());
            EXPECT_EQ(added, isNew) << key;
            EXPECT_EQ(row, it->second) << key;
        }
        for (const auto& [key, row] : model) {
            const uint64_t hash = oneHash ? 42 : host::CodeHash().feed(key).value();
            EXPECT_EQ(rows.find(key, hash), static_cast<long>(row)) << key;
        }
        EXPECT_EQ(rows.find("absent", oneHash ? 42 : host::CodeHash().feed("absent").value()), -1);

        // Recycled, it knows no key and numbers the keys added again anew.
        rows.index.recycle();
        rows.keys.clear();
        for (const auto& [key, row] : model)
            EXPECT_EQ(rows.find(key, oneHash ? 42 : host::CodeHash().feed(key).value()), -1);
        bool added;
        EXPECT_EQ(rows.add("K1", oneHash ? 42 : host::CodeHash().feed("K1").value(), &added), 0u);
        EXPECT_TRUE(added);
    }
    host::FlatIndex empty;
    EXPECT_EQ(empty.find(1, [](size_t) { return true; }), -1);
}

// Integer keys of the shapes the runs use (a warehouse code in the high half
// and an item code in the low half, row numbers, the extremes) against an
// ordered map: every key keeps its value, iteration follows the order of
// insertion, absent keys are absent, and a cleared map starts afresh.
TEST(FlatMap, AgreesWithAMapInTheOrderOfInsertion) {
    struct Shape {
        const char* name;
        uint64_t (*key)(std::mt19937_64&);
    };
    const Shape shapes[] = {
        {"warehouse and item", [](std::mt19937_64& r) { return (r() % 7) << 32 | (r() % 900); }},
        {"row numbers", [](std::mt19937_64& r) { return r() % 3000; }},
        {"any bits",
         [](std::mt19937_64& r) { return r() % 2 ? ~uint64_t{0} - r() % 50 : r() % 50; }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::mt19937_64 random(11);
        host::FlatMap<std::optional<int>> map;
        for (int round = 0; round < 2; ++round) {
            std::map<uint64_t, int> model;
            std::vector<uint64_t> order;
            for (int i = 0; i < 4000; ++i) {
                const uint64_t key = shape.key(random);
                auto [value, added] = map.tryEmplace(key);
                EXPECT_EQ(added, !model.count(key)) << key;
                if (added) {
                    EXPECT_FALSE(value->has_value());  // value-initialised
                    order.push_back(key);
                }
                *value = value->value_or(0) + i;
                model[key] += i;
            }
            ASSERT_EQ(map.size(), model.size());
            size_t at = 0;
            for (const auto& [key, value] : map) {
                ASSERT_LT(at, order.size());
                EXPECT_EQ(key, order[at++]);
                EXPECT_EQ(value, model[key]) << key;
            }
            for (const auto& [key, total] : model) {
                ASSERT_NE(map.find(key), nullptr) << key;
                EXPECT_EQ(**map.find(key), total) << key;
            }
            for (int i = 0; i < 200; ++i) {
                const uint64_t key = shape.key(random);
                EXPECT_EQ(map.contains(key), model.count(key) == 1) << key;
            }
            map.clear();
            EXPECT_TRUE(map.empty());
            EXPECT_EQ(map.find(order.front()), nullptr);
        }
    }
}

// The numbers of an IntIndex are the order keys were first added, whatever
// their hash's low bits (keys a power of two apart share them before mixing).
TEST(IntIndex, NumbersKeysInTheOrderFirstAdded) {
    host::IntIndex index;
    std::vector<uint64_t> keys;
    for (uint64_t i = 0; i < 3000; ++i) keys.push_back(i << 40);
    keys.push_back(0);
    for (size_t i = 0; i < keys.size(); ++i) {
        bool added;
        EXPECT_EQ(index.findOrAdd(keys[i], &added), i == keys.size() - 1 ? 0 : i);
        EXPECT_EQ(added, i != keys.size() - 1);
    }
    EXPECT_EQ(index.size(), 3000u);
    EXPECT_EQ(index.find(2999ull << 40), 2999);
    EXPECT_EQ(index.find(1), -1);
    EXPECT_EQ(host::IntIndex().find(0), -1);
}

TEST(CodeHash, CodesAreSeparated) {
    // "ab" + "c" and "a" + "bc" are different keys.
    EXPECT_NE(host::CodeHash().feed("ab").feed("c").value(),
              host::CodeHash().feed("a").feed("bc").value());
    EXPECT_EQ(host::CodeHash().feedText("x").value(), host::CodeHash().feedText("x").value());
}

}  // namespace
