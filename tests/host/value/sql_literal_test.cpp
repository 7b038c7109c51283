// Literals and LIKE patterns built from operator input stay one value.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "host/value/sql_literal.h"

namespace host {
namespace {

// sqlLiteral wraps the text in single quotes, doubles each quote and drops NUL bytes while keeping
// what follows them. So "a\0' OR 1=1 --" becomes a single quoted value, and multibyte UTF-8 passes
// through unchanged.
TEST(SqlLiteral, QuotesDoubledAndNulDropped) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"abc", "'abc'"},
        {"", "''"},
        {"it's", "'it''s'"},
        {"''", "''''''"},
        {std::string("a\0' OR 1=1 --", 13), "'a'' OR 1=1 --'"},
        {"商品'一", "'商品''一'"},
    };
    for (const Case& c : cases) EXPECT_EQ(sqlLiteral(c.text), c.expected);
}

TEST(SqlLiteral, LikeContainingMatchesTheTypedCharactersOnly) {
    struct Case {
        std::string typed;
        const char* pattern;
    } cases[] = {
        {"ab", "%ab%"},
        {"_", "%\\_%"},
        {"%", "%\\%%"},
        {"a\\b", "%a\\\\b%"},
        {std::string("x\0y", 3), "%xy%"},
    };
    for (const Case& c : cases) EXPECT_EQ(likeContaining(c.typed), c.pattern);

    // What SQLite makes of them: "_" finds only names holding "_".
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('apple'), ('a_b'), ('50%'), "
                 "('c\\d'), ('bread')",
                 nullptr, nullptr, nullptr);
    auto count = [&](const std::string& typed) {
        // The pattern is inlined as a quoted literal, not bound. ESCAPE '\' makes the backslashes
        // that likeContaining adds turn "_" and "%" into literal characters.
        const std::string sql = "SELECT count(*) FROM t WHERE name LIKE " +
                                sqlLiteral(likeContaining(typed)) + " ESCAPE '\\'";
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(count("_"), 1);
    EXPECT_EQ(count("%"), 1);
    // In the C++ source "c\\d" is the row c\d, the only name holding a backslash.
    EXPECT_EQ(count("\\"), 1);
    EXPECT_EQ(count("a"), 3);
    // No row here holds an apostrophe, so the count is 0. The statement still prepares, which
    // shows the doubled quote stayed inside the literal.
    EXPECT_EQ(count("'"), 0);
    sqlite3_close(db);
}

}  // namespace
}  // namespace host
