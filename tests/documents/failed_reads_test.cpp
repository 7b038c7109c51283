// A read of the master data that fails while the operator enters a line or
// links a source document is said to the operator, in Chinese with the
// database's reason after it, and nothing is decided on it: the line takes
// no item, the source is not linked. Never is the failure taken for "no
// row" (no price kept, an item in use, another supplier's item, a document
// that does not exist). The document list says a warehouse list it cannot
// read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/sheet_browse.h"
#include "host/db/fault_injector.h"
#include "line_fixture.h"

namespace documents::testing {
namespace {

struct FailedReadCase {
    const char* name;
    const char* kind;
    // A part of the statement text of the read that is made to fail.
    const char* read;
    // The setting "pisheet_specform" ("" leaves it), and the form's own
    // switches after it opened.
    const char* specform;
    std::function<void(ic_w_sheet_parent_form&)> after;
    bool header;  // typed into the header's voucher_no, else a line's item_no
    const char* typed;
    // The operator's message without the database's reason after it.
    const char* said;
};

class LineFailedReadTest : public LineTest {
  protected:
    void SetUp() override {
        LineTest::SetUp();
        // Whatever the statement failed on the way, its message is answered.
        ui_.allowDefaultAnswers();
    }

    ic_w_sheet_parent_form& openCase(const FailedReadCase& c) {
        setIni("pisheet_specform", c.specform);
        auto& f = openWithLine(c.kind);
        if (c.after) c.after(f);
        return f;
    }

    // Opens the case's document and types its text: the typing's answer.
    int typeCase(const FailedReadCase& c) {
        auto& f = openCase(c);
        return c.header ? f.dw_1.typeText(1, "voucher_no", c.typed) : type(1, "item_no", c.typed);
    }

    // Types the case's text once with the n-th statement failed, for n = 1,
    // 2, ... until the statement failed is the case's read: its answer, or
    // -99 when the typing never ran that read.
    int typeWithTheReadFailed(const FailedReadCase& c) {
        for (int n = 1; n <= 80; ++n) {
            const int before = sqlca_->faults().failuresInjected();
            auto& f = openCase(c);
            sqlca_->faults().failNthStatement(n);
            const int answer =
                c.header ? f.dw_1.typeText(1, "voucher_no", c.typed) : type(1, "item_no", c.typed);
            sqlca_->faults().clear();
            if (sqlca_->faults().failuresInjected() == before) return -99;
            if (sqlca_->faults().lastFailed().find(c.read) != std::string::npos) return answer;
        }
        return -99;
    }
};

const FailedReadCase kCases[] = {
    {"dollar rate", "PI", "bi_t_currency_info", "pi_mbow", nullptr, false, "P001",
     "读取美元汇率失败："},
    {"customer price", "RI", "bi_t_cust_price", "", nullptr, false, "P001", "读取客户价格失败："},
    {"warehouse retail price", "PI", "FROM bi_t_item_price", "", nullptr, false, "P001",
     "读取仓库零售价失败："},
    {"disabled-item flag", "PI", "SELECT display_flag FROM bi_t_item_info", "", nullptr, false,
     "P001", "读取商品[P001]的停用标志失败："},
    {"supplier check", "PI", "AND sup_no = :sup", "",
     [](ic_w_sheet_parent_form& f) { f.is_popi_checkitem = "YES"; }, false, "P001",
     "读取商品[P001]的供应商失败："},
    {"source header", "PI", "FROM co_t_order_main", "", nullptr, true, "PO0001",
     "读取采购单号[PO0001]失败："},
    // Last: the transfer sources stay set for the cases after it.
    {"last purchase receipt price", "IO", "sheet_no LIKE 'PI%'", "",
     [](ic_w_sheet_parent_form& f) {
         f.gvar().remove_pricetype = 4;
         f.gvar().remove_pricetype1 = 4;
     },
     false, "P001", "读取商品[P001]的最近进货价失败："},
};

TEST_F(LineFailedReadTest, AFailedReadIsSaidAndNothingIsTakenFromIt) {
    for (const FailedReadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Read as it is, the typing is taken: an order that is not on file
        // is refused as not found, not as a failure.
        const int taken = typeCase(c);
        if (c.header) {
            EXPECT_EQ(taken, 2);
            EXPECT_EQ(lastMessage(), "没有找到此采购单号[PO0001]，请重新输入！");
        } else {
            EXPECT_EQ(taken, 0) << lastMessage();
            EXPECT_EQ(cell(1, "item_no"), "P001");
        }

        const size_t shown = ui_.messageBoxes().size();
        const int answer = typeWithTheReadFailed(c);
        ASSERT_NE(answer, -99) << "the read never ran";
        EXPECT_EQ(answer, c.header ? 2 : 1);
        ASSERT_GT(ui_.messageBoxes().size(), shown) << "nothing was said";
        EXPECT_EQ(lastMessage(), std::string(c.said) + host::db::FaultInjector::kInjectedText);
        if (c.header) {
            const Value voucher = header().getItem(1, "voucher_no");
            EXPECT_TRUE(voucher.isNull() || voucher.toString().empty()) << voucher.toString();
        } else {
            EXPECT_EQ(cell(1, "item_no"), "") << "the line took the item";
        }
    }
}

// The document list reads the warehouses its warehouse choice offers: a
// list that cannot be read is said, with the database's reason, and the
// documents of every warehouse are still listed; never is it a silent
// "全部" alone.
class DocumentListFailedReadTest : public LineTest {};

TEST_F(DocumentListFailedReadTest, AWarehouseListThatCannotBeReadIsSaid) {
    const host::app::BrowseKind receipts{"PI", "验收入库单", "ic_w_sheet_parent_form",
                                         "ic_d_report_sheet_browse", true};
    storeDocument("PI260310000001", "A", "+", "000002", "S001", "0");
    auto openList = [&] {
        auto list = std::make_unique<host::app::pub_w_sheet_browse>(
            context_, std::vector<host::app::BrowseKind>{receipts});
        list->open(host::ui::Message("PI"));
        return list;
    };
    {
        const auto list = openList();
        EXPECT_EQ(list->ddlb_branch.totalItems(), 3) << "全部 and the two warehouses";
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
    ui_.allowDefaultAnswers();
    for (int n = 1;; ++n) {
        ASSERT_LE(n, 20) << "the warehouse list was never read";
        ui_.clearRecords();
        sqlca_->faults().failNthStatement(n);
        const auto list = openList();
        sqlca_->faults().clear();
        if (sqlca_->faults().lastFailed().find("FROM bi_t_branch_info") == std::string::npos)
            continue;
        EXPECT_EQ(list->ddlb_branch.totalItems(), 1);
        EXPECT_EQ(list->ddlb_branch.text(), "全部");
        ASSERT_EQ(ui_.messageBoxes().size(), 1u) << "nothing was said";
        EXPECT_EQ(lastMessage(),
                  std::string("读取仓库列表失败：") + host::db::FaultInjector::kInjectedText);
        EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, host::ui::Icon::StopSign);
        EXPECT_EQ(list->dw_1.grid().rowCount(), 1) << "the documents are still listed";
        break;
    }
}

}  // namespace
}  // namespace documents::testing
