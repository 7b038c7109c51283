// The two warehouse lists of a transfer header: reloaded on entry, shared
// with the other column, reloaded on request; other kinds untouched.

#include <gtest/gtest.h>

#include "documents/form_transfer_lists.h"
#include "form_fixture.h"

namespace documents::testing {
namespace {

class TransferListsTest : public FormTest {
  protected:
    host::dataview::ResultGrid* list(const char* column) {
        return header().getChild(column).valueOr(nullptr);
    }
};

TEST_F(TransferListsTest, EnteringAWarehouseColumnReloadsAndShares) {
    auto& f = openNew("IO");
    ASSERT_NE(list("branch_no"), nullptr);
    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000003', '二分店')");
    f.dw_1.setColumn("branch_no");
    EXPECT_EQ(list("branch_no")->rowCount(), 3);  // read again: the new warehouse is offered
    EXPECT_EQ(list("d_branch_no")->rowCount(), 3);
    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000004', '三分店')");
    f.dw_1.setColumn("d_branch_no");
    EXPECT_EQ(list("d_branch_no")->rowCount(), 4);
    EXPECT_EQ(list("branch_no")->rowCount(), 4);  // shows the primary's rows

    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000005', '四分店')");
    EXPECT_TRUE(f.dw_1.raiseEvent("ue_ds-synch"));  // focus in d_branch_no: reloads branch_no
    EXPECT_EQ(list("branch_no")->rowCount(), 5);
    EXPECT_EQ(headerItemFocusChanged(f, 0, "branch_no"), 0);  // no row: nothing
}

TEST_F(TransferListsTest, OtherKindsLeaveTheListsAlone) {
    auto& f = openNew("PI");
    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000003', '二分店')");
    auto* before = list("branch_no");
    const long rows = before ? before->rowCount() : 0;
    f.dw_1.setColumn("branch_no");
    EXPECT_EQ(list("branch_no")->rowCount(), rows);
    EXPECT_EQ(wf_ds_synch(f), 1);
}

}  // namespace
}  // namespace documents::testing
