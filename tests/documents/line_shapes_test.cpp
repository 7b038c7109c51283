// No document line is stored without an item, on every kind: a line left
// without one and holding nothing (emptied by a code that names no item) is
// passed over by the save, a line holding a quantity, price or amount but no
// item refuses the save naming the line, and a line with an item but no
// quantity is stored and moves nothing when approved. A stored document
// holding a line with figures but no item (stored by an earlier version) is
// refused at its approval, naming the line, instead of passed over.

#include <string>
#include <vector>

#include "form_fixture.h"
#include "host/services/itemless_lines.h"

namespace documents::testing {
namespace {

using host::ui::Icon;

enum class Shape { Emptied, QuantityOnly, ItemOnly };

struct KindShape {
    const char* kind;
    Shape shape;
};

std::string nameOf(const KindShape& c) {
    const char* shapes[] = {"Emptied", "QuantityOnly", "ItemOnly"};
    return std::string(c.kind) + shapes[static_cast<int>(c.shape)];
}

void PrintTo(const KindShape& c, std::ostream* os) {
    *os << nameOf(c);
}

class LineShapes : public FormTest, public ::testing::WithParamInterface<KindShape> {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ui_.allowDefaultAnswers(true);
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 50, 2), ('000001', 'I002', 50, 5)");
    }
    // A new document of the kind: line 1 I001 2 at 3, line 2 of the shape.
    ic_w_sheet_parent_form& typed(const char* kind, Shape shape) {
        auto& f = openNew(kind);
        if (std::string(kind) == "OO") header().setItem(1, "db_no", Value("-"));
        addLine("I001", "2", "3");
        const long r = lines().insertRow(0);
        f.dw_2.setRow(r);
        switch (shape) {
            case Shape::Emptied:
                // A code that names no item empties the line.
                EXPECT_EQ(f.dw_2.typeText(r, "item_no", "NOSUCH"), 1);
                EXPECT_EQ(lastMessage(), "商品[NOSUCH]不存在！");
                break;
            case Shape::QuantityOnly:
                f.dw_2.typeText(r, "in_qty", "3");
                break;
            case Shape::ItemOnly:
                EXPECT_EQ(f.dw_2.typeText(r, "item_no", "I002"), 0) << lastMessage();
                break;
        }
        return f;
    }
    long stored(const std::string& what) {
        return count("SELECT count(*) FROM ic_t_inout_store_" + what);
    }
};

TEST_P(LineShapes, TheSaveAndTheApprovalTakeOnlyLinesWithAnItem) {
    const KindShape& c = GetParam();
    auto& f = typed(c.kind, c.shape);
    ui_.clearRecords();
    // A receipt's line without a quantity is asked about: saved.
    ui_.alwaysAnswer("行数量为零", 1);
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    if (c.shape == Shape::QuantityOnly) {
        EXPECT_EQ(lastMessage(), host::services::itemlessLineNotSaved(2));
        EXPECT_EQ(
            lastMessage(),
            "第[2]行没有商品，却有数量、单价或金额，不能保存！\r\n请输入该行的商品，或删除该行。");
        EXPECT_EQ(ui_.messageBoxes().back().shape.icon, Icon::Exclamation);
        EXPECT_EQ(f.dw_2.row(), 2);
        EXPECT_EQ(f.dw_2.column(), "item_no");
        EXPECT_EQ(f.is_optype, "ADD");
        EXPECT_EQ(stored("master"), 0);
        EXPECT_EQ(stored("detail"), 0);
        return;
    }
    ASSERT_EQ(f.is_optype, "MOD") << lastMessage();
    // Every stored line names its item; the emptied one is not stored.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_detail WHERE "
                    "COALESCE(TRIM(item_no), '') = ''"),
              0);
    EXPECT_EQ(stored("detail"), c.shape == Shape::ItemOnly ? 2 : 1);
    // The emptied line stays as an entry line, not written.
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().getRowStatus(2), c.shape == Shape::ItemOnly
                                           ? host::dataview::RowStatus::NotModified
                                           : host::dataview::RowStatus::New);

    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    ASSERT_TRUE(f.dw_1.marked()) << lastMessage();
    // Only the line with a quantity moves stock.
    EXPECT_EQ(rows("SELECT DISTINCT item_no, real_qty FROM ic_t_flow ORDER BY item_no"),
              "I001|2\n");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LineShapes, ::testing::ValuesIn([] {
        std::vector<KindShape> all;
        for (const char* kind : {"PI", "GI", "RO", "RI", "JO", "KO", "OO", "IO"})
            for (Shape shape : {Shape::Emptied, Shape::QuantityOnly, Shape::ItemOnly})
                all.push_back({kind, shape});
        return all;
    }()),
    [](const auto& paramInfo) { return nameOf(paramInfo.param); });

class StoredItemlessLine : public FormTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ui_.allowDefaultAnswers(true);
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 50, 2), ('000001', 'I002', 50, 5)");
    }
};

// Stored by an earlier version: a line with a quantity (or a price, or an
// amount) but no item refuses the approval, named; a line without an item
// and without figures moves nothing and is passed over.
TEST_P(StoredItemlessLine, RefusesTheApprovalNamingTheLine) {
    const std::string kind = GetParam();
    const std::string sheet = kind + "260301000001";
    const char* trans = kind == "PI"   ? "A"
                        : kind == "RO" ? "F"
                        : kind == "JO" ? "J"
                        : kind == "KO" ? "K"
                                       : "G";
    storeDocument(sheet, trans, kind == "PI" ? "+" : "-", "000001",
                  kind == "IO" ? "000002" : (kind == "PI" || kind == "RO" ? "S001" : ""));
    struct Line {
        const char* figures;  // in_qty, valid_price, sub_amount of the line without an item
        bool refused;
    };
    for (const Line& line : {Line{"3, NULL, NULL", true}, Line{"0, 2.5, NULL", true},
                             Line{"NULL, NULL, 7", true}, Line{"0, 0, NULL", false}}) {
        SCOPED_TRACE(line.figures);
        sql("DELETE FROM ic_t_inout_store_detail WHERE item_no IS NULL OR item_no = ''");
        sql("DELETE FROM ic_t_flow; UPDATE ic_t_inout_store_master SET approve_flag = '0'");
        sql(std::string("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                        "valid_price, sub_amount) VALUES ('") +
            sheet + "', " + (line.refused ? "NULL" : "''") + ", " + line.figures + ")");
        auto& f = open(sheet + "/" + kind);
        ui_.clearRecords();
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        if (line.refused) {
            EXPECT_EQ(lastMessage(), host::services::itemlessLineNotApproved(sheet, 3));
            EXPECT_EQ(ui_.messageBoxes().back().shape.icon, Icon::Exclamation);
            EXPECT_FALSE(f.dw_1.marked());
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), 0);
            EXPECT_EQ(text("SELECT approve_flag FROM ic_t_inout_store_master"), "0");
            // Closing asks nothing: the refusal changed nothing typed.
            ui_.clearRecords();
            f.close();
            EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
        } else {
            EXPECT_TRUE(f.dw_1.marked()) << lastMessage();
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), kind == "IO" ? 4 : 2);
        }
    }
    EXPECT_EQ(host::services::itemlessLineNotApproved(sheet, 3),
              "单据[" + sheet +
                  "]第[3]行没有商品，却有数量、单价或金额，不能审核！\r\n"
                  "请在单据中输入该行的商品，或删除该行，保存后再审核。");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredItemlessLine,
                         ::testing::Values("PI", "RO", "JO", "KO", "IO"));

}  // namespace
}  // namespace documents::testing
