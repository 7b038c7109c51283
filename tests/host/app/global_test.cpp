/*
 * Checks how Global::applySettings fills its fields from an ordered list of setting lookups. Each
 * lookup maps a key to an optional text, and the first lookup that answers a key decides that
 * field; a null entry in the list is passed over. Texts are trimmed and parsed into numbers or
 * flags, and a text that is not a number leaves that field at its default.
 */
#include "host/app/global.h"

#include <gtest/gtest.h>

#include <map>

namespace host::app {
namespace {

// The map is moved into the lambda, so the lookup owns its own copy; a key it lacks answers
// nullopt, which counts as not set in this store.
SettingLookup storeOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view key) -> std::optional<std::string> {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Global, DefaultsWhenNoStoreHasASetting) {
    Global g;
    g.applySettings({storeOf({})});
    EXPECT_EQ(g.query_day, 30);
    EXPECT_FALSE(g.stock_check);
    EXPECT_EQ(g.gl_itm_cls_nolen, 2);
    EXPECT_EQ(g.gs_prompt_after_save, "0");
    EXPECT_EQ(g.gs_cust_version, "");
    EXPECT_EQ(g.item_valid_day, 0);
}

// ini answers query_day and stock_check, so system's "90" and "0" are never used; keys only system
// holds still come from it, past the nullptr between them.
TEST(Global, FirstStoreWinsAndValuesAreParsed) {
    Global g;
    auto ini = storeOf({{"query_day", " 7 "}, {"stock_check", "Yes"}, {"gs_cust_version", "vrlq"}});
    auto system = storeOf({{"query_day", "90"},
                           {"remove_pricetype", "4"},
                           {"remove_pricetype1", "x"},  // not a number: keeps the default
                           {"stock_check", "0"},
                           {"numbermask", "#,##0.00"},
                           {"item_valid_day", "-3"}});
    g.applySettings({ini, nullptr, system});
    EXPECT_EQ(g.query_day, 7);
    EXPECT_TRUE(g.stock_check);
    EXPECT_EQ(g.gs_cust_version, "vrlq");
    EXPECT_EQ(g.remove_pricetype, 4);
    EXPECT_EQ(g.remove_pricetype1, 0);
    EXPECT_EQ(g.numbermask, "#,##0.00");
    EXPECT_EQ(g.item_valid_day, -3);
}

TEST(Global, BooleanTexts) {
    for (const char* on : {"1", "true", "TRUE", "yes", "y", "on"}) {
        Global g;
        g.applySettings({storeOf({{"stock_check", on}})});
        EXPECT_TRUE(g.stock_check) << on;
    }
    for (const char* off : {"0", "false", "no", "", "2"}) {
        Global g;
        // Set to true first so that each off text is seen to reset the flag; "2" reads as off, not
        // as a number above zero.
        g.stock_check = true;
        g.applySettings({storeOf({{"stock_check", off}})});
        EXPECT_FALSE(g.stock_check) << off;
    }
}

}  // namespace
}  // namespace host::app
