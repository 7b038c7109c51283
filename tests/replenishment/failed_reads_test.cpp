// A read of the master data that fails while the automatic purchase looks an
// item up, names a line's supplier or lists the warehouses is said to the
// operator, with the database's reason after it, and nothing is decided on
// it: the line takes no item, no new item is offered, the supplier list takes
// no entry, no warehouse is listed or chosen. Never is the failure taken for
// "no row".

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/db/fault_injector.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

class AutoPurchaseFailedReadTest : public ReplenishmentTest {
  protected:
    void SetUp() override {
        ReplenishmentTest::SetUp();
        // Whatever the statement failed on the way, its message is answered.
        ui_.allowDefaultAnswers();
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S01', 'S', '甲供应商');");
    }

    // Runs `act` on a newly opened window with its n-th statement failed,
    // n = 1, 2, ... until the statement failed is the one holding `read`:
    // that run's answer, or -99 when `act` never ran the read. `opening`:
    // the window opens inside the failed run.
    int withTheReadFailed(const std::string& read, bool opening,
                          const std::function<int(st_w_auto_purchase&)>& act) {
        for (int n = 1; n <= 80; ++n) {
            const int before = sqlca_->faults().failuresInjected();
            int answer = 0;
            if (opening) {
                sqlca_->faults().failNthStatement(n);
                answer = act(open<st_w_auto_purchase>());
            } else {
                auto& w = open<st_w_auto_purchase>();
                sqlca_->faults().failNthStatement(n);
                answer = act(w);
            }
            sqlca_->faults().clear();
            if (sqlca_->faults().failuresInjected() == before) return -99;
            if (sqlca_->faults().lastFailed().find(read) != std::string::npos) return answer;
        }
        return -99;
    }

    static int typeItem(st_w_auto_purchase& w, const char* column, const char* typed) {
        const long row = w.dw_1.grid().insertRow(0);
        return w.dw_1.typeText(row, column, typed);
    }

    bool asked(const std::string& part) const {
        for (const std::string& m : messages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

struct LookupCase {
    const char* name;
    const char* read;
    const char* column;
    const char* typed;
};

TEST_F(AutoPurchaseFailedReadTest, AFailedItemCodeReadRefusesTheLineAndOffersNoNewItem) {
    for (const LookupCase& c : {
             LookupCase{"shared bar code", "bar_flag = '2'", "item_no", "I001"},
             LookupCase{"second bar code", "min(item_no) FROM bi_t_item_multi_barcode", "item_no",
                        "NOSUCH"},
             LookupCase{"first of a custom code", "ORDER BY item_no LIMIT 1", "item_subno", "S1"},
         }) {
        SCOPED_TRACE(c.name);
        ui_.clearRecords();
        const int answer = withTheReadFailed(
            c.read, false, [&](st_w_auto_purchase& w) { return typeItem(w, c.column, c.typed); });
        ASSERT_NE(answer, -99) << "the read never ran";
        EXPECT_EQ(answer, 1);
        EXPECT_TRUE(asked("读取商品资料失败：")) << ::testing::PrintToString(messages());
        EXPECT_TRUE(asked(host::db::FaultInjector::kInjectedText));
        EXPECT_FALSE(asked("是否增加")) << "a failed read offered a new item";
        auto& g = dynamic_cast<st_w_auto_purchase&>(*windows_.back()).dw_1.grid();
        EXPECT_EQ(plain(g.getItem(g.rowCount(), "item_no")), "");
    }
}

TEST_F(AutoPurchaseFailedReadTest, ASupplierNameThatCannotBeReadIsSaidAndNotListed) {
    {
        auto& w = open<st_w_auto_purchase>();
        ASSERT_EQ(typeItem(w, "item_no", "I001"), 0);
        EXPECT_GE(w.ddlb_sup.findItem("[S01]", 1), 0) << "read as it is, it is listed";
    }
    const int answer = withTheReadFailed("supcust_flag = 'S'", false, [&](st_w_auto_purchase& w) {
        return typeItem(w, "item_no", "I001");
    });
    ASSERT_NE(answer, -99) << "the read never ran";
    auto& w = dynamic_cast<st_w_auto_purchase&>(*windows_.back());
    EXPECT_EQ(messages().back(),
              std::string("读取供应商[S01]的名称失败：") + host::db::FaultInjector::kInjectedText);
    EXPECT_LT(w.ddlb_sup.findItem("[S01]", 1), 0) << "listed without its name";
}

TEST_F(AutoPurchaseFailedReadTest, AWarehouseListThatCannotBeReadIsSaidAndListsNone) {
    const int shownBefore = open<st_w_auto_purchase>().ddlb_1.totalItems();
    ASSERT_GE(shownBefore, 2);
    const int answer = withTheReadFailed("ORDER BY branch_no ASC", true, [](st_w_auto_purchase& w) {
        return w.ddlb_1.totalItems();
    });
    ASSERT_NE(answer, -99) << "the read never ran";
    EXPECT_EQ(answer, 1) << "the choice of all warehouses alone";
    EXPECT_EQ(messages().back(),
              std::string("读取仓库列表失败：") + host::db::FaultInjector::kInjectedText);
}

}  // namespace
}  // namespace replenishment::testing
