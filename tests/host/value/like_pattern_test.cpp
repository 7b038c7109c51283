// A LIKE pattern built from operator input finds the characters typed, and
// only them, once bound to a statement.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "host/value/like_pattern.h"

namespace host {
namespace {

TEST(LikePattern, LikeContainingMatchesTheTypedCharactersOnly) {
    struct Case {
        std::string typed;
        const char* pattern;
    } cases[] = {
        {"ab", "%ab%"},
        {"_", "%\\_%"},
        {"%", "%\\%%"},
        {"a\\b", "%a\\\\b%"},
        {std::string("x\0y", 3), "%xy%"},
        {"it's", "%it's%"},
    };
    for (const Case& c : cases) EXPECT_EQ(likeContaining(c.typed), c.pattern);

    // What SQLite makes of them, bound: "_" finds only names holding "_", an
    // apostrophe only names holding one.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('apple'), ('a_b'), ('50%'), "
                 "('c\\d'), ('bread'), ('it''s')",
                 nullptr, nullptr, nullptr);
    auto count = [&](const std::string& typed) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE name LIKE ? ESCAPE '\\'", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        const std::string pattern = likeContaining(typed);
        sqlite3_bind_text(st, 1, pattern.data(), static_cast<int>(pattern.size()),
                          SQLITE_TRANSIENT);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(count("_"), 1);
    EXPECT_EQ(count("%"), 1);
    EXPECT_EQ(count("\\"), 1);
    EXPECT_EQ(count("a"), 3);
    EXPECT_EQ(count("'"), 1);
    EXPECT_EQ(count("' OR '1' = '1"), 0);
    sqlite3_close(db);
}

// A pattern the operator typed where the search's rule makes it one: "%" and
// "_" match as wildcards, a backslash only itself.
TEST(LikePattern, LikeTypedKeepsTheWildcardsAndNothingElse) {
    EXPECT_EQ(likeTyped("0313%"), "0313%");
    EXPECT_EQ(likeTyped("a_b"), "a_b");
    EXPECT_EQ(likeTyped("a\\b"), "a\\\\b");
    EXPECT_EQ(likeTyped(std::string("x\0y", 3)), "xy");
}

}  // namespace
}  // namespace host
