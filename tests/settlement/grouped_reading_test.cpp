// The collection passes give the same rows, figures, empty values and
// failures whether a source is read row by row (SQLite) or grouped by the
// engine (a server, whose sums are exact): the fixtures hold what the grouped
// reading could get wrong, and every test runs on both engines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/dataview/definition.h"
#include "settlement/grouped_source.h"
#include "tests/settlement/engine_fixture.h"

namespace settlement {
namespace {

using settlement_test::EngineTest;

class GroupedReadingTest : public EngineTest {
  protected:
    // The non-zero figures of the row of warehouse 000001, `item` (and
    // `day`), "pi_qty=5 in_qty=5"; "none" without a row.
    static std::string figures(const SettlementEngine& e, const std::string& item,
                               const std::string& day) {
        const long at = e.buffer().find("000001", item, day);
        if (at < 0) return "none";
        return settlement_test::moved(e.buffer()[static_cast<size_t>(at)]);
    }

    // Flow and day sums of March 1 and 2 that group: several rows of one
    // warehouse, item, letter and direction, with null quantities and
    // amounts among them; a group of nulls only; an item on two days; the
    // transfers in every direction; till day sums with null terms.
    void fill() {
        flow("A", "+", "000001", "N1", "2024-03-01 09:00:00", "2", "10");
        flow("A", "+", "000001", "N1", "2024-03-01 10:00:00", nullptr, "5");
        flow("A", "+", "000001", "N1", "2024-03-01 11:00:00", "3", nullptr);
        flow("F", "-", "000001", "N1", "2024-03-01 12:00:00", "1", "4.5");
        flow("A", "+", "000001", "N2", "2024-03-01 09:00:00", nullptr, nullptr);
        flow("A", "+", "000001", "N2", "2024-03-01 10:00:00", nullptr, nullptr);
        flow("A", "+", "000001", "N3", "2024-03-01 09:00:00", "1", "1.25");
        flow("A", "+", "000001", "N3", "2024-03-02 23:59:59", "2", "2.5");
        flow("I", "-", "000001", "N3", "2024-03-02 08:00:00", "0.0001", "0.0002");
        flow("G", "+", "000001", "N4", "2024-03-01 09:00:00", "4", "8");
        flow("G", "-", "000001", "N4", "2024-03-01 10:00:00", "1", "2");
        flow("G", nullptr, "000001", "N4", "2024-03-01 11:00:00", "1", "2");
        flow("G", "x", "000001", "N4", "2024-03-01 12:00:00", "1", "2");
        sql("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, "
            "giv_qnty, sale_amount, ret_amount) VALUES "
            "('000001', 'P1', '20240301', 10, 1, 0, 35, 3.5), "
            "('000001', 'P1', '20240302', NULL, 1, 2, NULL, 2), "
            "('000001', 'P2', '20240301', NULL, NULL, NULL, NULL, NULL);");
    }
};

// Every group as its rows: the sums of a group's values with its nulls as 0
// and counted, a group of nulls only still giving its row, an item's days
// kept apart in the daily form and added in the period form, a movement the
// form's rules take without posting (the transfers' "+" of the "vrlq"
// edition) still giving its row.
TEST_F(GroupedReadingTest, GroupsPostAsTheirRows) {
    fill();
    struct Case {
        const char* name;
        Form form;
        const char* edition;
        const char* item;
        const char* day;  // the daily form's day
        const char* expected;
    };
    const Case cases[] = {
        {"nulls among a group's values", Form::Daily, "", "N1", "2024-03-01",
         "in_qty=4 in_amt=10.5 pi_qty=4 pi_amt=10.5"},
        {"a group of nulls only", Form::Daily, "", "N2", "2024-03-01", ""},
        {"first day of two", Form::Daily, "", "N3", "2024-03-01",
         "in_qty=1 in_amt=1.25 pi_qty=1 pi_amt=1.25"},
        {"second day of two", Form::Daily, "", "N3", "2024-03-02",
         "in_qty=2 in_amt=2.5 pi_qty=2 pi_amt=2.5 out_qty=0.0001 out_amt=0.0002 pf_qty=0.0001 "
         "pf_amt=0.0002"},
        {"transfers every direction", Form::Daily, "", "N4", "2024-03-01",
         "deploy_qty=-1 deploy_amt=-2"},
        {"till day sums, null terms", Form::Daily, "", "P1", "2024-03-02",
         "out_qty=1 out_amt=-2 ls_qty=1 ls_amt=-2"},
        {"till day sums of nulls only", Form::Daily, "", "P2", "2024-03-01", ""},
        {"period: nulls among a group's values", Form::Period, "", "N1", "",
         "in_qty=4 in_amt=10.5 pi_qty=4 pi_amt=10.5"},
        {"period: a group of nulls only", Form::Period, "", "N2", "", ""},
        {"period: both days", Form::Period, "", "N3", "",
         "in_qty=3 in_amt=3.75 pi_qty=3 pi_amt=3.75 out_qty=0.0001 out_amt=0.0002 "
         "pf_qty=0.0001 pf_amt=0.0002"},
        {"period: transfers", Form::Period, "", "N4", "", "deploy_qty=-1 deploy_amt=-2"},
        {"period: till day sums of both days", Form::Period, "", "P1", "",
         "out_qty=10 out_amt=29.5 ls_qty=10 ls_amt=29.5"},
        {"edition: the transfers' + taken, nothing posted", Form::Period, "vrlq", "N4", "",
         "in_qty=4 in_amt=8 pi_qty=4 pi_amt=8 deploy_qty=3 deploy_amt=6"},
        {"edition: a group of nulls only", Form::Period, "vrlq", "N2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = engine(c.form, "2024-03-01", "2024-03-02", c.form == Form::Period ? "202403" : "",
                        {}, c.edition);
        collect(*e);
        EXPECT_EQ(figures(*e, c.item, c.day), c.expected);
    }
}

// The run's count of empty values is the per-row reading's: a null
// quantity or amount of a flow row counts once, a till day sum's null
// terms each once where its own sum is null.
TEST_F(GroupedReadingTest, EmptyValuesAreCountedAsRowByRow) {
    fill();
    // Flow: N1 two, N2 four. Till: P1 of March 2 its two null terms, P2 its
    // five.
    for (const Form form : {Form::Daily, Form::Period}) {
        SCOPED_TRACE(form == Form::Daily ? "daily" : "period");
        auto e = engine(form, "2024-03-01", "2024-03-02", form == Form::Period ? "202403" : "");
        collect(*e);
        EXPECT_EQ(e->nullValues(), 13);
        EXPECT_EQ(e->buffer().size(), form == Form::Daily ? 8u : 6u);
    }
}

// A figure beyond the exact range (38 digits) fails the pass naming the
// warehouse and item, whether one value is beyond it or only the sum of a
// group's values. The stored columns hold no such figures: the source scales
// its own (whole numbers, as both engines keep them).
TEST_F(GroupedReadingTest, AFigureBeyondTheExactRangeNamesWarehouseAndItem) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;  // nullptr: one row
        bool fails;
    };
    const Case cases[] = {
        {"each value within, their sum beyond", "6", "6", true},
        {"one value beyond", "20", nullptr, true},
        {"within, summed", "4", "5", false},
    };
    auto def = std::make_shared<host::dataview::Definition>(
        *settlement_test::registry().find("st_d_jxc_settle_pi"));
    const std::string from = "real_qty, sheet_amount AS sheet_amt";
    const size_t at = def->sql.find(from);
    ASSERT_NE(at, std::string::npos);
    def->sql.replace(at, from.size(),
                     "round(real_qty * 1e37) AS real_qty, sheet_amount AS sheet_amt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM ic_t_flow;");
        flow("A", "+", "000001", "6900", "2024-03-01 09:00:00", "1", "1");
        flow("A", "+", "000002", "X1", "2024-03-01 09:00:00", c.first, "1");
        if (c.second) flow("A", "+", "000002", "X1", "2024-03-01 10:00:00", c.second, "1");
        for (const Form form : {Form::Daily, Form::Period}) {
            SettlementEngine e(
                *tx,
                [&](const std::string& name) -> std::shared_ptr<const host::dataview::Definition> {
                    if (name == def->name) return def;
                    return settlement_test::registry().find(name);
                },
                host);
            e.start(settlement_test::request(form, "2024-03-01", "2024-03-01",
                                             form == Form::Period ? "202403" : ""));
            const host::Status s = e.collectReceipts();
            if (!c.fails) {
                EXPECT_TRUE(s.ok()) << s.message();
                EXPECT_EQ(figures(e, "6900", form == Form::Daily ? "2024-03-01" : ""),
                          "in_qty=10000000000000000000000000000000000000 in_amt=1 "
                          "pi_qty=10000000000000000000000000000000000000 pi_amt=1");
                continue;
            }
            ASSERT_FALSE(s.ok());
            EXPECT_NE(s.message().find("仓库[000002]商品[X1]"), std::string::npos) << s.message();
        }
    }
}

// The grouped statements name the source's columns as it gives them, a
// column it lacks as null; a figure of a column declared with at most four
// places is taken as it stands (its NaN out), any other checked and rounded;
// a source naming a column twice is read row by row.
TEST(GroupedSource, NamesTheSourcesColumnsAndLeavesAmbiguousSourcesUngrouped) {
    const std::string sql = "SELECT Branch_No, item_no, oper_date, real_qty FROM t;";
    const std::vector<SourceColumn> columns{{"Branch_No", "varchar(6)"},
                                            {"item_no", "varchar(13)"},
                                            {"oper_date", "timestamp"},
                                            {"real_qty", "numeric(16,4)"},
                                            {"sheet_amt", ""}};
    const auto flow = groupedFlowSql(sql, columns, true);
    ASSERT_TRUE(flow);
    EXPECT_NE(flow->find("\"Branch_No\" AS branch_no"), std::string::npos) << *flow;
    EXPECT_NE(flow->find("CAST(NULL AS text) AS trans_no"), std::string::npos) << *flow;
    EXPECT_NE(flow->find("NULLIF(\"real_qty\", 'NaN') AS real_qty"), std::string::npos) << *flow;
    EXPECT_NE(flow->find("round(CAST(\"sheet_amt\" AS numeric), 4)"), std::string::npos) << *flow;
    EXPECT_NE(flow->find("substr(CAST(\"oper_date\" AS text), 1, 10)"), std::string::npos);
    EXPECT_EQ(flow->find("FROM t;"), std::string::npos) << "the source's semicolon ends it";
    const auto period =
        groupedFlowSql(sql, {{"item_no", ""}, {"real_qty", "numeric(16,6)"}}, false);
    ASSERT_TRUE(period);
    EXPECT_NE(period->find("CAST(NULL AS text) AS oper_date"), std::string::npos) << *period;
    EXPECT_NE(period->find("CAST(NULL AS numeric) AS sheet_amt"), std::string::npos) << *period;
    EXPECT_NE(period->find("round(CAST(\"real_qty\" AS numeric), 4)"), std::string::npos);
    EXPECT_FALSE(groupedFlowSql(sql, {{"item_no", ""}, {"ITEM_NO", ""}}, false));
    EXPECT_FALSE(groupedPointOfSaleSql(sql, {{"branch_no", ""}, {"branch_no", ""}}, false));
}

}  // namespace
}  // namespace settlement
