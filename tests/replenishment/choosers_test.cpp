// The choosers of the automatic purchase window's manual lines and of the
// stock target form's lines: a shared bar code or a custom code holding an
// apostrophe opens the chooser over the items that carry it, and the item
// chosen fills the line; a chooser whose statement fails is said to the
// operator with the database's reason, no chooser opens and the line takes
// no item (never read as "the operator chose nothing").

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "host/app/choose_code.h"
#include "host/db/fault_injector.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

// What each window's line lookup is typed and offers.
struct ChooserCase {
    const char* name;
    bool targets;        // the stock target form, else the automatic purchase
    const char* column;  // typed into
    const char* typed;
    const char* title;  // of the chooser
    // A part of the chooser's statement, to find it among the statements run.
    const char* list;
    const char* answer;  // the row the operator picks
    const char* item;    // the line's item after it
};

const ChooserCase kCases[] = {
    {"shared bar code", false, "item_no", "Q'1", "选择一码多品", "b.item_barcode = :code",
     "O'2^Q'1", "O'2"},
    {"custom code", false, "item_subno", "A'B", "相同简码的商品信息", "stock_qty1", "O'1", "O'1"},
    {"target custom code", true, "item_subno", "A'B", "通用选择",
     "unit_no, item_size FROM bi_t_item_info", "O'2^A'B^引号二", "O'2"},
};

class ChooserTest : public ReplenishmentTest {
  protected:
    void SetUp() override {
        ReplenishmentTest::SetUp();
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S01', 'S', '甲供应商');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_clsno, "
            "sup_no, price) VALUES ('O''1', 'A''B', '引号一', '个', '02', 'S01', 1), "
            "('O''2', 'A''B', '引号二', '个', '02', 'S01', 1);"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
            "('Q''1', 'O''1', '2'), ('Q''1', 'O''2', '2');");
    }

    // Opens the case's window, with a new line: its grid.
    host::dataview::ResultGrid& openLine(const ChooserCase& c) {
        if (c.targets) {
            auto& form = open<ic_w_stock_target_form>();
            // The class 01 (食品), whose targets the form shows.
            const long root = form.tv_1.children(0).front();
            form.tv_1.select(form.tv_1.children(root).front());
            form.raiseEvent("ue_insert");
            typeInto_ = [&form](long row, const char* column, const char* text) {
                return form.dw_1.typeText(row, column, text);
            };
            return form.dw_1.grid();
        }
        auto& w = open<st_w_auto_purchase>();
        w.dw_1.grid().insertRow(0);
        typeInto_ = [&w](long row, const char* column, const char* text) {
            return w.dw_1.typeText(row, column, text);
        };
        return w.dw_1.grid();
    }

    // Types the case's code into the last line: the typing's answer.
    int type(const ChooserCase& c, host::dataview::ResultGrid& g) {
        return typeInto_(g.rowCount(), c.column, c.typed);
    }

    std::function<int(long, const char*, const char*)> typeInto_;
};

TEST_F(ChooserTest, ACodeWithAnApostropheOpensTheChooserAndTheChoiceFillsTheLine) {
    for (const ChooserCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ui_.clearRecords();
        auto& g = openLine(c);
        ui_.answerDialog(Value(std::string(c.answer)), host::app::kChooseCodeDialog);
        const int answer = type(c, g);
        EXPECT_NE(answer, 1) << ::testing::PrintToString(messages());
        EXPECT_TRUE(ui_.messageBoxes().empty()) << ::testing::PrintToString(messages());
        ASSERT_EQ(ui_.dialogs().size(), 1u) << "no chooser opened";
        const auto* request =
            std::any_cast<host::app::ChooseCodeRequest>(&ui_.dialogs()[0].param.objectParm);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->title, c.title);
        // The items offered, by the chooser's key column.
        size_t key = 0;
        while (key < request->columns.size() && request->columns[key] != request->keyColumn) ++key;
        ASSERT_LT(key, request->columns.size()) << request->keyColumn;
        std::vector<std::string> offered;
        for (const auto& row : request->rows) offered.push_back(plain(row[key]));
        EXPECT_EQ(offered, (std::vector<std::string>{"O'1", "O'2"}));
        EXPECT_EQ(plain(g.getItem(g.rowCount(), "item_no")), c.item);
        EXPECT_TRUE(ui_.unusedAnswers().empty());
    }
}

TEST_F(ChooserTest, AChooserStatementThatFailsIsSaidAndTheLineTakesNoItem) {
    ui_.allowDefaultAnswers();
    for (const ChooserCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The n-th statement from the typing fails, n = 1, 2, ... until the
        // one failed is the chooser's.
        bool failed = false;
        for (int n = 1; n <= 20 && !failed; ++n) {
            auto& g = openLine(c);
            ui_.clearRecords();
            sqlca_->faults().failNthStatement(n);
            const int answer = type(c, g);
            sqlca_->faults().clear();
            if (sqlca_->faults().lastFailed().find(c.list) == std::string::npos) continue;
            failed = true;
            EXPECT_EQ(answer, 1);
            EXPECT_TRUE(ui_.dialogs().empty()) << "a chooser opened";
            ASSERT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
            EXPECT_EQ(messages()[0], std::string("读取选择列表失败：\n\n") +
                                         host::db::FaultInjector::kInjectedText);
            EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, host::ui::Icon::StopSign);
            EXPECT_EQ(plain(g.getItem(g.rowCount(), "item_no")), "");
        }
        EXPECT_TRUE(failed) << "the chooser's statement never ran";
    }
}

}  // namespace
}  // namespace replenishment::testing
