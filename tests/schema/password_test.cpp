/*
 * Checks password hashing: a hash hides the password and starts with '$', only the exact password
 * verifies against it, each call salts afresh, and malformed stored strings never verify.
 */
#include "schema/password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, HashVerifiesOnlyTheRightPassword) {
    auto hash = schema::hashPassword("演示-pass 123");
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->find("演示-pass 123"), std::string::npos);
    EXPECT_EQ(hash->front(), '$');
    EXPECT_TRUE(schema::verifyPassword("演示-pass 123", *hash));
    EXPECT_FALSE(schema::verifyPassword("演示-pass 124", *hash));
    EXPECT_FALSE(schema::verifyPassword("", *hash));
}

TEST(Password, EveryHashIsSaltedAfresh) {
    auto a = schema::hashPassword("same");
    auto b = schema::hashPassword("same");
    ASSERT_TRUE(a && b);
    // The two hashes differ yet both verify below, so each hash must carry its own salt.
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(schema::verifyPassword("same", *a));
    EXPECT_TRUE(schema::verifyPassword("same", *b));
}

TEST(Password, MalformedStoredStringsNeverVerify) {
    // Each of these is empty, bare text, or a '$' prefix with no hash after it.
    for (const char* stored : {"", "secret", "*0", "$", "$6$", "$y$j9T$"})
        EXPECT_FALSE(schema::verifyPassword("secret", stored)) << stored;
    // The empty password does not match an empty or missing hash either.
    EXPECT_FALSE(schema::verifyPassword("", ""));
}

}  // namespace
