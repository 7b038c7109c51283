// A result row's text column: null, empty, in place and on the heap, through
// copies, moves and assignments (from itself and from its own characters
// included), reads back exactly.
#include "settlement/short_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace settlement {
namespace {

TEST(ShortTextTest, ReadsBackWhatItWasGivenThroughCopiesMovesAndAssignments) {
    const std::vector<std::optional<std::string>> cases = {
        std::nullopt,
        std::string(),
        std::string("0"),
        std::string("2024-03-01"),
        std::string(15, 'x'),                   // the longest in place
        std::string(16, 'y'),                   // the shortest on the heap
        std::string("门店一二三四五"),          // 21 bytes of UTF-8
        std::string("12345678901234\xe4\xb8"),  // cut inside a character: bytes kept
        std::string(300, 'z'),
        std::string("a\0b", 3),
    };
    auto same = [](const ShortText& t, const std::optional<std::string>& want) {
        if (!want) return !t.has_value() && !t;
        return t.has_value() && *t == *want && t == *want;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c ? "\"" + *c + "\"" : "null");
        ShortText t = c ? ShortText(*c) : ShortText(std::nullopt);
        EXPECT_TRUE(same(t, c));
        ShortText copy(t);
        EXPECT_TRUE(same(copy, c));
        EXPECT_EQ(copy, t);
        ShortText moved(std::move(copy));
        EXPECT_TRUE(same(moved, c));
        EXPECT_FALSE(copy.has_value());  // NOLINT: a moved-from text is null
        for (const auto& other : cases) {
            ShortText u = other ? ShortText(*other) : ShortText();
            u = t;
            EXPECT_TRUE(same(u, c));
            u = other ? ShortText(*other) : ShortText();
            u = ShortText(t);  // move-assigned
            EXPECT_TRUE(same(u, c));
            if (other) {
                u = *other;
                EXPECT_TRUE(same(u, other));
            }
            u = std::nullopt;
            EXPECT_FALSE(u.has_value());
        }
        ShortText& self = t;
        t = self;
        EXPECT_TRUE(same(t, c));
        if (c) {
            t = *t;  // from its own characters
            EXPECT_TRUE(same(t, c));
            if (!c->empty()) {
                t = (*t).substr(1);  // from its own characters, shorter
                EXPECT_TRUE(same(t, c->substr(1)));
            }
        }
        EXPECT_FALSE(ShortText() == ShortText(""));
        EXPECT_FALSE(ShortText() == "");
    }
}

}  // namespace
}  // namespace settlement
