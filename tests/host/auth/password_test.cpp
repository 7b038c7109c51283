/*
 * Tests that hashPassword gives a salted "$"-prefixed hash that does not hold the password, and
 * that verifyPassword accepts only the right password and no malformed stored string.
 */
#include "host/auth/password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, HashVerifiesOnlyTheRightPassword) {
    auto hash = host::auth::hashPassword("演示-pass 123");
    ASSERT_TRUE(hash);
    // The plain password must not appear anywhere in the hash.
    EXPECT_EQ(hash->find("演示-pass 123"), std::string::npos);
    EXPECT_EQ(hash->front(), '$');
    EXPECT_TRUE(host::auth::verifyPassword("演示-pass 123", *hash));
    EXPECT_FALSE(host::auth::verifyPassword("演示-pass 124", *hash));
    EXPECT_FALSE(host::auth::verifyPassword("", *hash));
}

TEST(Password, EveryHashIsSaltedAfresh) {
    auto a = host::auth::hashPassword("same");
    auto b = host::auth::hashPassword("same");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(host::auth::verifyPassword("same", *a));
    EXPECT_TRUE(host::auth::verifyPassword("same", *b));
}

TEST(Password, MalformedStoredStringsNeverVerify) {
    // Prefixes alone, without a full hash after them, verify nothing.
    for (const char* stored : {"", "secret", "*0", "$", "$6$", "$y$j9T$"})
        EXPECT_FALSE(host::auth::verifyPassword("secret", stored)) << stored;
    // The empty password does not match an empty or missing hash either.
    EXPECT_FALSE(host::auth::verifyPassword("", ""));
}

}  // namespace
