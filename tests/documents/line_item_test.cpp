// Item entry on a line: the lookup by item code, bar code and custom code,
// the fill of the line, and the refusals (unknown code, disabled item, item of
// another supplier); the expiry question and the stock check of outgoing
// kinds; the last purchase price and the transfer stock texts.

#include "line_fixture.h"

namespace documents::testing {
namespace {

class LineItemTest : public LineTest {
  protected:
    void checkItem(long row, const char* item, const char* subno, const char* name) {
        EXPECT_EQ(cell(row, "item_no"), item);
        EXPECT_EQ(cell(row, "item_subno"), subno);
        EXPECT_EQ(cell(row, "item_name"), name);
    }
    void popiCheck(const char* value) {
        ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("POPI_CHECKITEM", value), 0);
    }
};

TEST_F(LineItemTest, ItemCodeBarCodeAndCustomCodeFillTheLine) {
    struct Entry {
        const char* column;
        const char* typed;
    };
    for (const Entry& e :
         {Entry{"item_no", "P001"}, Entry{"item_no", " 6900000000017 "}, Entry{"item_no", "1001"},
          Entry{"item_subno", "1001"}, Entry{"item_subno", "P001"}}) {
        SCOPED_TRACE(std::string(e.column) + " " + e.typed);
        auto& f = openWithLine("PI");
        EXPECT_EQ(type(1, e.column, e.typed), 0) << lastMessage();
        // The line names the item found, whatever code was typed.
        checkItem(1, "P001", "1001", "矿泉水");
        EXPECT_EQ(cell(1, "unit_no"), "瓶");
        EXPECT_EQ(cell(1, "item_size"), "550ml");
        EXPECT_EQ(cell(1, "num1"), "1.0000");  // none in the master
        EXPECT_EQ(cell(1, "item_subname"), "水");
        EXPECT_EQ(cell(1, "product_area"), "广州");
        EXPECT_EQ(cell(1, "item_other1"), "r1");
        EXPECT_EQ(cell(1, "item_other2"), "r2");
        EXPECT_EQ(cell(1, "item_other3"), "箱");
        EXPECT_EQ(cell(1, "end_date"), "null");  // item_valid_day 0
        EXPECT_EQ(f.is_itemno, "P001");
        EXPECT_EQ(f.is_subitemno, "1001");
        EXPECT_EQ(f.is_itemname, "矿泉水");
        EXPECT_EQ(f.is_itemunit, "瓶");
        EXPECT_EQ(f.is_itemsize, "550ml");
        EXPECT_EQ(f.id_itemprice, dec("2.7"));
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
}

// A code holding an apostrophe is looked up as it stands, whichever code it
// is: the item code, a shared bar code (the smallest of its items), a second
// bar code, a custom code.
TEST_F(LineItemTest, ACodeWithAnApostropheFindsItsItem) {
    sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, sup_no, price) VALUES "
        "('O''1', 'A''B', '引号一', 'S001', 1), ('O''2', 'A''C', '引号二', 'S001', 1);"
        "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
        "('Q''1', 'O''2', '2'), ('Q''1', 'O''1', '2'), ('R''1', 'O''2', '1')");
    struct Entry {
        const char* column;
        const char* typed;
        const char* item;
    };
    // The bar code the two items share opens the chooser over them (the
    // second is chosen).
    for (const Entry& e : {Entry{"item_no", "O'1", "O'1"}, Entry{"item_no", "Q'1", "O'2"},
                           Entry{"item_no", "R'1", "O'2"}, Entry{"item_subno", "A'C", "O'2"},
                           Entry{"item_no", "A'B", "O'1"}}) {
        SCOPED_TRACE(std::string(e.column) + " " + e.typed);
        openWithLine("PI");
        if (std::string(e.typed) == "Q'1") ui_.answerDialog(Value("O'2"), "pub_w_choose_code");
        EXPECT_EQ(type(1, e.column, e.typed), 0) << lastMessage();
        EXPECT_EQ(cell(1, "item_no"), e.item);
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
}

TEST_F(LineItemTest, LookupOfSharedAndOverlappingCodes) {
    sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, price) VALUES "
        "('Q002', '5000', '乙', 1), ('Q001', '5000', '甲', NULL), ('1001', '7000', "
        "'编码像自定义码', 1);"
        "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
        "('2100000000018', 'Q002', '2'), ('2100000000018', 'Q001', '2'),"
        "('2100000000025', 'GONE', '1')");
    host::services::ItemLookup lookup(*sqlca_);
    using host::services::ItemCodeKind;
    auto found = [&](const char* code, ItemCodeKind kind) {
        auto item = lookup.find(code, kind, "000001");
        if (!item) return "failed: " + item.message();
        return *item ? (*item)->item_no : std::string("none");
    };
    // A code several items share names the smallest item code to the reader;
    // it tells them all, and by which code, so that the line asks which.
    EXPECT_EQ(found("2100000000018", ItemCodeKind::ItemNo), "Q001");
    EXPECT_EQ(found("5000", ItemCodeKind::ItemNo), "Q001");
    using Road = host::services::ItemLookup::Road;
    const auto shared = lookup.named("2100000000018", ItemCodeKind::ItemNo);
    ASSERT_TRUE(shared.ok());
    EXPECT_EQ(shared->road, Road::Barcode);
    EXPECT_EQ(shared->items, (std::vector<std::string>{"Q001", "Q002"}));
    const auto custom = lookup.named(" 5000 ", ItemCodeKind::SubNo);
    ASSERT_TRUE(custom.ok());
    EXPECT_EQ(custom->road, Road::CustomCode);
    EXPECT_EQ(custom->items, (std::vector<std::string>{"Q001", "Q002"}));
    EXPECT_EQ(lookup.named("1001", ItemCodeKind::ItemNo)->road, Road::ItemCode);
    EXPECT_EQ(lookup.named("NOSUCH", ItemCodeKind::ItemNo)->road, Road::None);
    // A bar code of an item the master no longer has names nothing.
    EXPECT_EQ(found("2100000000025", ItemCodeKind::ItemNo), "none");
    EXPECT_EQ(found("", ItemCodeKind::ItemNo), "none");
    // The column typed into decides which code wins when they overlap.
    EXPECT_EQ(found("1001", ItemCodeKind::ItemNo), "1001");
    EXPECT_EQ(found("1001", ItemCodeKind::SubNo), "P001");
    // Prices: the warehouse's cost price when above 0, else the purchase
    // price; a null price stays null.
    auto item = [&](const char* code, const char* branch) {
        auto answer = lookup.find(code, ItemCodeKind::ItemNo, branch);
        EXPECT_TRUE(answer.ok() && answer->has_value()) << code << ": " << answer.message();
        return answer.ok() && answer->has_value() ? **answer : host::services::ItemInfo{};
    };
    const host::services::ItemInfo p001 = item("P001", "000001");
    EXPECT_EQ(p001.cost_price, dec("1.8"));
    EXPECT_EQ(p001.item_price, dec("2.7"));
    EXPECT_FALSE(p001.num1.has_value());
    EXPECT_EQ(item("P001", "000002").cost_price, dec("2"));
    EXPECT_FALSE(item("Q001", "").price.has_value());
    // By item code alone: the code as it stands names its item; a bar code,
    // a custom code or a code with blanks around it names none.
    auto byCode = [&](const char* code) {
        auto answer = lookup.byCode(code);
        if (!answer) return "failed: " + answer.message();
        return *answer ? (*answer)->item_name : std::string("none");
    };
    EXPECT_EQ(byCode("Q002"), "乙");
    for (const char* other : {"2100000000018", "5000", " Q002", ""})
        EXPECT_EQ(byCode(other), "none") << other;
}

// A read that fails is the database's failure, never an item that does not
// exist: the lookup hands it up and the line says so.
TEST_F(LineItemTest, AFailedReadIsNotTakenForAMissingItem) {
    auto& f = openWithLine("PI");
    host::services::ItemLookup lookup(*sqlca_);
    for (int n = 1; n <= 3; ++n) {  // the item code, its bar code, its custom code
        sqlca_->faults().failNthStatement(n);
        auto found = lookup.find("NOSUCH", host::services::ItemCodeKind::ItemNo, "000001");
        EXPECT_FALSE(found.ok()) << n;
        EXPECT_EQ(found.message(), host::db::FaultInjector::kInjectedText) << n;
        sqlca_->faults().clear();
    }
    sqlca_->faults().failNthStatement(1);
    auto byCode = lookup.byCode("P001");
    EXPECT_FALSE(byCode.ok());
    EXPECT_EQ(byCode.message(), host::db::FaultInjector::kInjectedText);
    sqlca_->faults().clear();
    host::services::ItemInfo info;
    sqlca_->faults().failNthStatement(1);
    ui_.answerMessageBox(1);
    EXPECT_EQ(f.wf_item_info("item_no", "P001", info), host::app::kNoItem);
    EXPECT_EQ(lastMessage(), "读取商品[P001]的资料失败！\r\n\n错误信息:" +
                                 std::string(host::db::FaultInjector::kInjectedText));
    EXPECT_EQ(info.item_no, "");
}

TEST_F(LineItemTest, UnknownCodeEmptiesTheItemColumnsAndIsRefused) {
    auto& f = openWithLine("PI");
    ASSERT_EQ(type(1, "item_no", "P001"), 0);
    ASSERT_EQ(type(1, "in_qty", "5"), 0);
    ui_.answerMessageBox(1);
    EXPECT_EQ(type(1, "item_no", "NOSUCH"), 1);
    EXPECT_EQ(lastMessage(), "商品[NOSUCH]不存在！");
    checkItem(1, "", "", "");
    // The line's other columns keep their values.
    EXPECT_EQ(cell(1, "in_qty"), "5.0000");
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
    EXPECT_EQ(f.is_itemno, "P001");
}

TEST_F(LineItemTest, DisabledItemIsRefusedWhicheverCodeIsTyped) {
    for (const char* code : {"X001", "6900000000093", "9001"}) {
        SCOPED_TRACE(code);
        openWithLine("OO");
        ASSERT_EQ(type(1, "item_no", "P001"), 0);
        ui_.clearRecords();
        ui_.answerMessageBox(1);
        EXPECT_EQ(type(1, "item_no", code), 1);
        EXPECT_EQ(lastMessage(), "商品X001在基本档案中已经停用，不能进行业务操作！");
        EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Information);
        // Nothing on the line changed.
        checkItem(1, "P001", "1001", "矿泉水");
        EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
    }
    // A flag that is null counts as in use (P012).
    openWithLine("OO");
    EXPECT_EQ(type(1, "item_no", "P012"), 0);
    checkItem(1, "P012", "1012", "啤酒");
}

TEST_F(LineItemTest, RefusedEntryOnTheEmptyEntryRowLeavesNothingToSave) {
    openWithLine("PI");
    ui_.answerMessageBox(1);
    EXPECT_EQ(type(1, "item_no", "X001"), 1);
    EXPECT_EQ(lines().getRowStatus(1), host::dataview::RowStatus::New);
    EXPECT_EQ(cell(1, "item_no"), "null");
}

TEST_F(LineItemTest, ItemOfAnotherSupplierIsRefusedOnSupplierDocuments) {
    popiCheck("YES");
    const std::string message =
        "此商品‘P001’不是此供应商‘S002’提供的商品，在此供应商的单据中不能输入或选择此商品！";
    for (const char* kind : {"PI", "GI", "RO"}) {
        for (const char* code : {"P001", "6900000000017", "1001"}) {
            SCOPED_TRACE(std::string(kind) + " " + code);
            openWithLine(kind);
            header().setItem(1, "sup_no", Value("S002"));
            lines().setItem(1, "orgi_price", Value(dec("7")));
            ui_.clearRecords();
            ui_.answerMessageBox(1);
            EXPECT_EQ(type(1, "item_no", code), 1);
            EXPECT_EQ(lastMessage(), message);
            checkItem(1, "", "", "");
            EXPECT_EQ(cell(1, "orgi_price"), "7.0000");  // prices keep their values
            // The supplier's own item is welcome.
            EXPECT_EQ(type(1, "item_no", "P012"), 0);
            checkItem(1, "P012", "1012", "啤酒");
        }
    }
}

TEST_F(LineItemTest, SupplierCheckStaysOffWhereItDoesNotApply) {
    // Switched off ("yes" is not "YES"), or read only at opening.
    popiCheck("yes");
    openWithLine("PI");
    header().setItem(1, "sup_no", Value("S002"));
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    auto& f = openWithLine("PI");
    popiCheck("YES");
    header().setItem(1, "sup_no", Value("S002"));
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    EXPECT_EQ(f.is_popi_checkitem, "yes");
    // A supplier document without a supplier yet.
    openWithLine("PI");
    header().setItem(1, "sup_no", Value());
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    // Kinds without a supplier.
    for (const char* kind : {"RI", "JO", "KO", "OO", "IO"}) {
        SCOPED_TRACE(kind);
        openWithLine(kind);
        EXPECT_EQ(type(1, "item_no", "P012"), 0);
        EXPECT_EQ(cell(1, "item_no"), "P012");
    }
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
}

TEST_F(LineItemTest, ValidDaysGiveANewLineItsExpiryDate) {
    host_->gvar.item_valid_day = 30;
    openWithLine("PI");
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    EXPECT_EQ(cell(1, "end_date"), "2026-04-13 00:00:00");
    host_->gvar.item_valid_day = -1;
    openWithLine("PI");
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    EXPECT_EQ(cell(1, "end_date"), "2026-03-13 00:00:00");
}

TEST_F(LineItemTest, ExpiryDateOnOrBeforeTodayAsksAndNoRefusesIt) {
    const std::string question = "商品有效期一般应大于今天, 确认现在的输入吗？";
    openWithLine("PI");
    ASSERT_EQ(type(1, "end_date", "2026-06-30"), 0);  // after today: no question
    EXPECT_TRUE(ui_.messageBoxes().empty());

    ui_.answerMessageBox(2);  // No
    EXPECT_EQ(type(1, "end_date", "2026-03-14"), 2);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    const auto& box = ui_.messageBoxes().back().shape;
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(box.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(box.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(cell(1, "end_date"), "2026-06-30 00:00:00");

    ui_.answerMessageBox(1);  // Yes
    EXPECT_EQ(type(1, "end_date", "2026-01-31"), 0);
    EXPECT_EQ(cell(1, "end_date"), "2026-01-31 00:00:00");
    EXPECT_EQ(ui_.messageBoxes().size(), 2u);
}

TEST_F(LineItemTest, StockCheckOfOutgoingKindsAfterAQuantity) {
    host_->gvar.stock_check = true;
    const std::string shortOf = "商品[P001]的库存数量不足！\r\n当前库存：100，需要数量：150";
    for (const char* kind : {"RO", "IO", "KO", "JO"}) {
        SCOPED_TRACE(kind);
        openWithLine(kind);
        // Item entry ends with the check; the prices are in by then.
        EXPECT_EQ(type(1, "item_no", "P001"), 0);
        EXPECT_NE(cell(1, "orgi_price"), "null");
        ui_.clearRecords();
        EXPECT_EQ(type(1, "in_qty", "50"), 0);
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
        // Short of stock: told, and the quantity is still taken.
        ui_.answerMessageBox(1);
        EXPECT_EQ(type(1, "in_qty", "150"), 0);
        EXPECT_EQ(lastMessage(), shortOf);
        EXPECT_EQ(cell(1, "in_qty"), "150.0000");
        if (std::string(kind) == "IO") {
            EXPECT_EQ(cell(1, "other1"), "100");
            EXPECT_EQ(cell(1, "other2"), "-50.00");
        }
    }
    // Incoming and other documents are not checked.
    for (const char* kind : {"PI", "GI", "RI", "OO"}) {
        SCOPED_TRACE(kind);
        openWithLine(kind);
        EXPECT_EQ(type(1, "item_no", "P001"), 0);
        ui_.clearRecords();
        EXPECT_EQ(type(1, "in_qty", "150"), 0);
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
}

TEST_F(LineItemTest, StockCheckOnItemEntryOfALineWithAQuantity) {
    host_->gvar.stock_check = true;
    openWithLine("KO");
    lines().setItem(1, "in_qty", Value(dec("101")));
    ui_.answerMessageBox(1);
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    EXPECT_EQ(lastMessage(), "商品[P001]的库存数量不足！\r\n当前库存：100，需要数量：101");
    EXPECT_EQ(cell(1, "sub_amount"), "202.0000");
}

TEST_F(LineItemTest, LastPurchasePrice) {
    auto& f = openWithLine("IO");
    std::optional<Decimal> price = dec("9");
    EXPECT_FALSE(f.lineEntry().wf_get_purprice("P001", price));
    EXPECT_EQ(price, dec("9"));
    sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, valid_price) VALUES "
        "('PI2603010001', 'P001', 1.9), ('PI2603020002', 'P001', 2.2), ('RO2603030003', 'P001', 5),"
        "('PI2603040004', 'P001', NULL)");
    EXPECT_TRUE(f.lineEntry().wf_get_purprice("P001", price));
    EXPECT_FALSE(price.has_value());  // the latest line has no price
    sql("DELETE FROM ic_t_inout_store_detail WHERE valid_price IS NULL");
    EXPECT_TRUE(f.lineEntry().wf_get_purprice("P001", price));
    EXPECT_EQ(price, dec("2.2"));
}

TEST_F(LineItemTest, TransferStockTexts) {
    sql("UPDATE ic_t_branch_stock SET stock_qty = 1234.5");
    auto& f = openWithLine("IO");
    auto& entry = f.lineEntry();
    lines().setItem(1, "item_no", Value("P001"));
    lines().setItem(1, "in_qty", Value(dec("1000")));
    EXPECT_EQ(entry.wf_get_stock("ITEM_NO", " P001 ", 1), 1);
    EXPECT_EQ(cell(1, "other1"), "1234.5");
    EXPECT_EQ(cell(1, "other2"), "234.50");
    EXPECT_EQ(entry.wf_get_stock("in_qty", "0", 1), 1);
    EXPECT_EQ(cell(1, "other2"), "1,234.50");
    EXPECT_EQ(entry.wf_get_stock("item_subno", "1001", 1), 1);
    EXPECT_EQ(cell(1, "other2"), "234.50");
    // Another column: nothing to do.
    lines().setItem(1, "other1", Value("x"));
    EXPECT_EQ(entry.wf_get_stock("item_name", "P001", 1), 1);
    EXPECT_EQ(cell(1, "other1"), "x");
    // An unknown custom code.
    ui_.answerMessageBox(1);
    EXPECT_EQ(entry.wf_get_stock("item_subno", "nosuch", 1), -1);
    EXPECT_EQ(lastMessage(), "Item Subno is not Found!");
    EXPECT_EQ(ui_.messageBoxes().back().shape.title, host_->gvar.appname);
    EXPECT_EQ(cell(1, "other1"), "x");
}

}  // namespace
}  // namespace documents::testing
