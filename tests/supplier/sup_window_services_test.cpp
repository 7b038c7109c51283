// What the supplier window asks of the supplier module besides a run,
// without a window: the supplier master's reads (one supplier with its last
// settlement, a name, the search by prefixes and its choice query), the
// layout templates and the deletion of a stored settlement. A failed
// statement is a failure in the operator's words, never "nothing found",
// and a failed deletion leaves every row.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "host/services/partners.h"
#include "supplier/sup_deletion.h"
#include "supplier/sup_layout.h"
#include "supplier/sup_suppliers.h"
#include "tests/status_assert.h"
#include "tests/support/joined_values.h"
#include "tests/support/schema_fixture.h"

using host::db::kSqlOk;

namespace supplier::testing {
namespace {

class SupServicesTest : public testing_support::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(
            tx_->executeScript(
                "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name, sup_man, "
                "sup_addr, sup_tel, other3) VALUES "
                "('S001', 'S', '甲供应商', '王五', '北京路1号', '123', ' 2026-10-31 '),"
                "('S002', 'S', '乙供应商', NULL, NULL, NULL, NULL),"
                "('S003', 'S', 'O''Brien', '赵六', '上海路', NULL, 'later'),"
                "('C001', 'C', '甲客户', NULL, NULL, NULL, NULL);"
                "INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, in_qty) VALUES "
                "('S001', '000001', 'I001', '202611', 1), ('S001', '000001', 'I002', '202611', 2),"
                "('S001', '000001', 'I001', '202610', 3), ('S002', '000001', 'I001', '202611', 4);"
                "INSERT INTO sys_t_sheet_master_info (main_name, template_name, type_flag) VALUES "
                "('供应商代销结算', '缺省', '2');"
                "INSERT INTO sys_t_sheet_detail_info (main_name, template_name, masterdetail_flag, "
                "order_no, column_code, head_name, head_code, display_flag, width, x) VALUES "
                "('供应商代销结算', '缺省', '0', 2, ' in_qty ', '进货', NULL, '0', 80, 120),"
                "('供应商代销结算', '缺省', '1', 1, 'out_qty', '销售', NULL, '1', 90, 10),"
                "('供应商代销结算', '缺省', '0', 1, 'item_no', NULL, ' item_no_t ', '1', NULL, "
                "NULL);"),
            kSqlOk)
            << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }

    std::string fifo() {
        return testing_support::joinedValues(*tx_,
                                             "SELECT sup_no || '/' || issue_date || '/' || "
                                             "item_no AS r FROM ic_t_fifo ORDER BY 1",
                                             {}, " ");
    }
    static bool injected(const host::Status& s) {
        return !s.ok() &&
               s.message().find(host::db::FaultInjector::kInjectedText) != std::string::npos;
    }
    static SupplierSearch search(std::string no, std::string name = "", std::string addr = "",
                                 std::string man = "", std::string tel = "") {
        return SupplierSearch{
            {std::move(no), std::move(name), std::move(addr), std::move(man), std::move(tel)}};
    }
    std::vector<std::string> matches(const SupplierSearch& s, int limit = 10) {
        auto found = matchingSuppliers(*tx_, s, limit);
        EXPECT_TRUE(found.ok()) << found.message();
        return found.valueOr(std::vector<std::string>{"failed"});
    }

    const settle::Period november_ = *settle::Period::parse("202611");
};

TEST_F(SupServicesTest, SupplierIsFoundWithItsLastSettlement) {
    const auto s001 = findSupplier(*tx_, "S001");
    ASSERT_OK(s001);
    ASSERT_TRUE(s001->has_value());
    const SupplierInfo& sup = **s001;
    EXPECT_EQ(sup.name + "|" + sup.man + "|" + sup.addr + "|" + sup.tel,
              "甲供应商|王五|北京路1号|123");
    ASSERT_TRUE(sup.lastSettled);
    EXPECT_EQ(sup.lastSettled->toString(), "2026-10-31");
    // A stamp that is no day counts as never settled; a customer is no
    // supplier; an unknown number finds nobody.
    EXPECT_FALSE((*findSupplier(*tx_, "S003"))->lastSettled);
    EXPECT_FALSE(findSupplier(*tx_, "C001")->has_value());
    EXPECT_FALSE(findSupplier(*tx_, "S999")->has_value());
    EXPECT_EQ(host::services::Partners(*tx_).name("S002")->value_or("none"), "乙供应商");
    EXPECT_EQ(host::services::Partners(*tx_).name("S999")->value_or("none"), "none");
}

TEST_F(SupServicesTest, ProposedStartFollowsTheLastSettlement) {
    const host::Date today{2027, 1, 15};
    EXPECT_EQ(proposedStart(host::Date{2026, 12, 31}, today).toString(), "2027-01-01");
    EXPECT_EQ(proposedStart(host::Date{2026, 2, 28}, today).toString(), "2026-03-01");
    EXPECT_EQ(proposedStart(std::nullopt, today).toString(), "2026-12-01");
    EXPECT_EQ(proposedStart(std::nullopt, host::Date{2026, 3, 31}).toString(), "2026-02-01");
}

// Prefixes of each field; a supplier without an address, contact or
// telephone matches any prefix of it; customers never; a quote typed is a
// character of the text, a "_" or "%" typed a wildcard of the prefix
// pattern, a backslash itself, on either engine; the chooser's query lists
// the same.
TEST_F(SupServicesTest, SearchMatchesPrefixesAndItsChoiceQueryListsTheSame) {
    EXPECT_EQ(matches(search("S00")), (std::vector<std::string>{"S001", "S002", "S003"}));
    EXPECT_EQ(matches(search("S00"), 2).size(), 2u);
    EXPECT_EQ(matches(search("", "乙")), std::vector<std::string>{"S002"});
    EXPECT_EQ(matches(search("", "", "北京")), (std::vector<std::string>{"S001", "S002"}));
    EXPECT_EQ(matches(search("", "", "", "赵")), (std::vector<std::string>{"S002", "S003"}));
    EXPECT_TRUE(matches(search("C")).empty());
    EXPECT_EQ(matches(search("S_0")), (std::vector<std::string>{"S001", "S002", "S003"}));
    EXPECT_EQ(matches(search("%3")), std::vector<std::string>{"S003"});
    EXPECT_EQ(matches(search("", "%供应")), (std::vector<std::string>{"S001", "S002"}));
    EXPECT_TRUE(matches(search("S\\")).empty());
    for (const SupplierSearch& s : {search("S00"), search("", "O'B"), search("", "", "北京"),
                                    search("S_0"), search("", "%供应")}) {
        const host::Result<host::services::ChoiceRows> read =
            host::services::readChoiceRows(*tx_, supplierChoiceQuery(s));
        ASSERT_TRUE(read.ok()) << read.message();
        std::vector<std::string> listed;
        for (const auto& row : read->rows) listed.push_back(row[0].toString());
        EXPECT_EQ(listed, matches(s));
    }
}

TEST_F(SupServicesTest, LayoutTemplateLinesOfTheGridInTheirOrder) {
    EXPECT_TRUE(layoutTemplateExists(*tx_, "供应商代销结算", "缺省").valueOr(false));
    EXPECT_FALSE(layoutTemplateExists(*tx_, "供应商代销结算", "其他").valueOr(true));
    const auto lines = layoutTemplate(*tx_, "供应商代销结算", "缺省");
    ASSERT_OK(lines);
    ASSERT_EQ(lines->size(), 2u);
    const LayoutLine &first = (*lines)[0], &second = (*lines)[1];
    EXPECT_EQ(first.column, "item_no");
    EXPECT_EQ(first.headCode, "item_no_t");
    EXPECT_TRUE(first.heading.isNull());
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(first.width.isNull());
    EXPECT_EQ(second.column, "in_qty");
    EXPECT_EQ(second.heading.toString(), "进货");
    EXPECT_FALSE(second.visible);
    EXPECT_EQ(second.width.toInteger().value_or(0), 80);
    EXPECT_EQ(second.x.toInteger().value_or(0), 120);
}

// One supplier's period, every supplier's period; other periods and the
// last settlement dates stay. A period that holds nothing to delete is
// refused with its reason, nothing deleted (before, it was told as deleted).
TEST_F(SupServicesTest, DeletionTakesThePeriodOfOneOrEverySupplier) {
    ASSERT_OK(deleteSettlement(*tx_, november_, std::string("S001")));
    EXPECT_EQ(fifo(), "S001/202610/I001 S002/202611/I001");
    const host::Status none = deleteSettlement(*tx_, november_, std::string("S001"));
    EXPECT_EQ(none.code(), host::StatusCode::Refused);
    EXPECT_EQ(none.message(), "供应商[S001]在[202611]期间没有已结算的数据，没有删除任何数据。");
    EXPECT_FALSE(tx_->inTransaction());
    ASSERT_OK(deleteSettlement(*tx_, november_, std::nullopt));
    EXPECT_EQ(fifo(), "S001/202610/I001");
    const host::Status noneOfAll = deleteSettlement(*tx_, november_, std::nullopt);
    EXPECT_EQ(noneOfAll.code(), host::StatusCode::Refused);
    EXPECT_EQ(noneOfAll.message(), "[202611]期间没有已结算的数据，没有删除任何数据。");
    EXPECT_EQ(fifo(), "S001/202610/I001");
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(tx_->selectValue("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = 'S001'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              " 2026-10-31 ");
}

// Each read that fails answers the database's failure; a failed DELETE or
// COMMIT rolls back whole.
TEST_F(SupServicesTest, AFailedStatementIsAFailureAndLeavesTheRows) {
    const std::string before = fifo();
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<host::Status()> ask;
    };
    auto nth = [this](int n) { return [this, n] { tx_->faults().failNthStatement(n); }; };
    const Case cases[] = {
        {"supplier", nth(1), [&] { return findSupplier(*tx_, "S001").status(); }},
        {"name", nth(1), [&] { return host::services::Partners(*tx_).name("S001").status(); }},
        {"search", nth(1), [&] { return matchingSuppliers(*tx_, search("S"), 2).status(); }},
        {"template", nth(1),
         [&] { return layoutTemplateExists(*tx_, "供应商代销结算", "缺省").status(); }},
        {"template lines", nth(1),
         [&] { return layoutTemplate(*tx_, "供应商代销结算", "缺省").status(); }},
        {"delete one", [&] { tx_->faults().failWritesTo("ic_t_fifo"); },
         [&] { return deleteSettlement(*tx_, november_, std::string("S001")); }},
        {"delete all", [&] { tx_->faults().failWritesTo("ic_t_fifo"); },
         [&] { return deleteSettlement(*tx_, november_, std::nullopt); }},
        {"commit", [&] { tx_->faults().failNthUnitStatement(2); },
         [&] { return deleteSettlement(*tx_, november_, std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm();
        const host::Status s = c.ask();
        tx_->faults().clear();
        EXPECT_EQ(s.code(), host::StatusCode::Failed) << s.message();
        EXPECT_TRUE(injected(s)) << s.message();
        EXPECT_FALSE(tx_->inTransaction());
        EXPECT_EQ(fifo(), before);
    }
}

}  // namespace
}  // namespace supplier::testing
