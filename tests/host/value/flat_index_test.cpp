// The flat index against a std::unordered_map over the same keys: random
// keys past several growths, and keys that all share one hash so that only
// the caller's test tells them apart.
#include "host/value/flat_index.h"

#include <gtest/gtest.h>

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
    }
    host::FlatIndex empty;
    EXPECT_EQ(empty.find(1, [](size_t) { return true; }), -1);
}

TEST(CodeHash, CodesAreSeparated) {
    // "ab" + "c" and "a" + "bc" are different keys.
    EXPECT_NE(host::CodeHash().feed("ab").feed("c").value(),
              host::CodeHash().feed("a").feed("bc").value());
    EXPECT_EQ(host::CodeHash().feedText("x").value(), host::CodeHash().feedText("x").value());
}

}  // namespace
